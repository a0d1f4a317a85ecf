#pragma once

// Independent references for the filter tests: the analog prototype of every filter mode, mapped
// by the bilinear transform, evaluated in long double; the response of a coefficient set evaluated
// straight from its fields; and the amplitude of a sine measured by a least-squares fit.

#include "engine/dsp/filters/QRVIIRCoefficients.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace QRVFilterReference
{
    using Complex = std::complex<long double>;

    constexpr long double pi = 3.141592653589793238462643383279502884L;

    /** H(jΩ) of the mode's analog prototype at the frequency f, for a filter at f0. Ω is the
        bilinear-prewarped frequency normalised to the filter's: tan(π f / fs) / tan(π f0 / fs). */
    inline Complex analogResponse (int mode, long double fs, long double f0, long double q, long double gain,
                                   long double f)
    {
        // The gain-using recipes take no frequency below 2 Hz.
        if (mode >= 4 && mode <= 6)
            f0 = std::max (f0, 2.0L);

        const Complex s (0.0L, std::tan (pi * f / fs) / std::tan (pi * f0 / fs));
        const Complex one (1.0L, 0.0L);
        const long double A = std::sqrt (gain);
        const long double rootA = std::sqrt (A);
        const Complex resonator = s * s + s / q + one;

        switch (mode)
        {
            case 0:  return one / resonator;
            case 1:  return s / resonator;
            case 2:  return s * s / resonator;
            case 3:  return (s * s + one) / resonator;
            case 4:  return (s * s + s * (A / q) + one) / (s * s + s / (A * q) + one);
            case 5:  return A * (s * s + s * (rootA / q) + A) / (A * s * s + s * (rootA / q) + one);
            case 6:  return A * (A * s * s + s * (rootA / q) + one) / (s * s + s * (rootA / q) + A);
            case 7:  return (s / q) / resonator;
            case 8:  return (s * s - s / q + one) / resonator;
            case 9:  return one / (s + one);
            case 10: return s / (s + one);
            case 11: return (one - s) / (one + s);
            default: return one;
        }
    }

    /** H(e^jω) of a coefficient set, straight from its fields, terms beyond its order left out. */
    inline Complex digitalResponse (const QRVIIRCoefficients& c, long double fs, long double f)
    {
        const long double w = 2.0L * pi * f / fs;
        const Complex z1 = std::polar (1.0L, -w);
        const Complex z2 = z1 * z1;
        const auto order = c.getOrder();

        Complex numerator (c.getB0(), 0.0L);
        Complex denominator (1.0L, 0.0L);

        if (order >= 1)
        {
            numerator += (long double) c.getB1() * z1;
            denominator += (long double) c.getA1() * z1;
        }

        if (order >= 2)
        {
            numerator += (long double) c.getB2() * z2;
            denominator += (long double) c.getA2() * z2;
        }

        return numerator / denominator;
    }

    /** Amplitude of the sinusoid of frequency f that best fits the samples (least squares on a sine
        and a cosine of that frequency, fitted over the samples from index begin on; phases count from index 0). */
    inline double fittedAmplitude (const std::vector<float>& samples, size_t begin, double fs, double f)
    {
        long double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;

        for (size_t n = begin; n < samples.size(); ++n)
        {
            const long double phase = 2.0L * pi * f * (long double) n / fs;
            const long double sn = std::sin (phase), cs = std::cos (phase), y = samples[n];
            ss += sn * sn; sc += sn * cs; cc += cs * cs; ys += y * sn; yc += y * cs;
        }

        const long double determinant = ss * cc - sc * sc;
        const long double a = (ys * cc - yc * sc) / determinant;
        const long double b = (yc * ss - ys * sc) / determinant;
        return (double) std::sqrt (a * a + b * b);
    }

    inline bool isSecondOrder (int mode)  { return mode <= 8; }
    inline bool usesGain (int mode)       { return mode >= 4 && mode <= 6; }
}
