#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace juce { class String; }

/** Small numeric rules shared by the DSP blocks. Everything here is real-time safe except
    writeLogLine, which is for preparation paths only. */
namespace QRVDSPHelpers
{
    /** Closeness test of targets and settings: non-finite values must match exactly; finite ones
        are close when they differ by at most the smallest normal value or by a relative epsilon
        of the larger magnitude. */
    template <typename FloatType>
    inline bool approximatelyEqual (FloatType a, FloatType b) noexcept
    {
        if (! std::isfinite (a) || ! std::isfinite (b))
            return a == b;

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<FloatType>::min()
            || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<FloatType>::epsilon();
    }

    /** Pulls values near zero to zero over a short ramp instead of a hard step, so that envelope
        states decay into exact silence without ever turning denormal: below the smallest normal
        float the value becomes 0; up to 1.6e-5 it is scaled by its own distance from that floor. */
    inline float flushTowardsZero (float value) noexcept
    {
        constexpr float smallestNormal = std::numeric_limits<float>::min();
        constexpr float rampTop = 1.6e-5f;
        constexpr float oneMinusUlp = 0.99999988f; // 1 - 2^-23

        if (value < smallestNormal)
            return 0.0f;

        if (value <= rampTop)
            return value * ((value - smallestNormal) * oneMinusUlp / rampTop);

        return value;
    }

    /** The glide length of every smoothed value: the single-precision value of 256 / 44100 taken
        in double, so 255 samples at 44100 Hz, 278 at 48000 Hz and 511 at 88200 Hz. */
    inline int smoothingStepsForSampleRate (double sampleRate) noexcept
    {
        constexpr double secondsPerGlide = 0.0058049885556101799;

        if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
            return 0;

        return static_cast<int> (std::floor (sampleRate * secondsPerGlide));
    }

    /** Writes one line to the log. Only for preparation paths, never for the audio callback. */
    void writeLogLine (const juce::String& text);

    /** Logs that a block was given a sample rate it cannot use and keeps the previous one. */
    void logRefusedSampleRate (double refusedRate, double keptRate);
}
