#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** Two sines of 0.25 at fixed fractions of the rate (0.0091 and 0.0613 cycles a sample), so that
    every rate sees the same signal; `phase` shifts both. */
inline std::vector<float> qrvTwoSines (int numSamples, double phase = 0.0)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    std::vector<float> signal ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        signal[(size_t) n] = 0.25f * (float) (std::sin (twoPi * 0.0091 * n + phase) + std::sin (twoPi * 0.0613 * n + 0.3 + phase));
    return signal;
}

/** The amplitude of the sine of `cyclesPerSample` in the signal from sample `from` on, by a
    least-squares fit of a sine and a cosine (so the phase does not matter). `firstIndex` is the
    signal's first sample's index in a longer run: the phase is taken from it, modulo a cycle, so
    that a late window of a long run loses no precision. */
inline double qrvToneAmplitude (const std::vector<float>& signal, size_t from, double cyclesPerSample, std::int64_t firstIndex = 0)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t n = from; n < signal.size(); ++n)
    {
        const double phase = twoPi * std::fmod (cyclesPerSample * (double) (firstIndex + (std::int64_t) n), 1.0);
        const double s = std::sin (phase), c = std::cos (phase);
        ss += s * s; cc += c * c; sc += s * c;
        ys += signal[n] * s; yc += signal[n] * c;
    }
    const double det = ss * cc - sc * sc;
    return std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
}
