#pragma once

#include "engine/dsp/filters/QRVTiravo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

/** What the peer and instance benchmarks check before they time anything: that each plug-in, and
    each state of ours, really does what it was set to do. A benchmark of a plug-in that does
    nothing proves nothing. */
namespace QRVToneCheck
{
    /** The gain in dB that `process` (a host block at a time, in place, stereo) gives a sine of
        `frequency` at -20 dBFS in both channels, measured on the left channel over the second
        half of `seconds` of it, when the start-up and the filters' ringing are over. */
    inline double gainDecibels (const std::function<void (juce::AudioBuffer<float>&)>& process, double sampleRate,
                                int blockSize, double frequency, double seconds = 1.0)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        const int blocks = std::max (2, (int) (seconds * sampleRate) / blockSize);
        double inputPower = 0.0, outputPower = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            const bool measured = b >= blocks / 2;

            for (int n = 0; n < blockSize; ++n)
            {
                const double t = (double) (b * blockSize + n) / sampleRate;
                const auto x = (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t));
                buffer.setSample (0, n, x);
                buffer.setSample (1, n, x);
                inputPower += measured ? (double) x * x : 0.0;
            }

            process (buffer);

            if (measured)
                for (int n = 0; n < blockSize; ++n)
                    outputPower += (double) buffer.getSample (0, n) * buffer.getSample (0, n);
        }

        return 10.0 * std::log10 (std::max (outputPower, 1.0e-30) / inputPower);
    }

    /** The response in dB at `frequency` of the bank's paths in series as their left coefficient
        sets stand, computed from the sets (ground truth for the measured gain of a bank at
        rest). */
    inline double seriesResponseDecibels (const QRVTiravo& bank, double frequency)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * frequency / (double) bank.getSampleRate();
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        double decibels = 0.0;

        for (const auto& filter : bank.getPathSet()->getFilters())
        {
            const auto& c = filter->getLeftCoefficients();
            const auto numerator = c.getB0() + c.getB1() * z1 + c.getB2() * z2;
            const auto denominator = 1.0 + c.getA1() * z1 + c.getA2() * z2;
            decibels += 20.0 * std::log10 (std::abs (numerator / denominator));
        }

        return decibels;
    }
}
