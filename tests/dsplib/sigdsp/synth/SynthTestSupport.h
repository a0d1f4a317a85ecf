#pragma once

#include "dsplib/sigdsp/BlockOps.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>
#include <vector>

// Measurements for the synthesis unit tests, computed in double from the samples alone.
namespace sigdsp::synthtest
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double phaseUnit = 4294967296.0; // 2^32, one cycle

/** Frequency in Hz from the rising zero crossings (linearly interpolated) of x. */
inline double zeroCrossingFrequency (const std::vector<float>& x, double fs)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = double (i - 1) + double (-x[i - 1]) / double (x[i] - x[i - 1]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : fs * double (crossings - 1) / (last - first);
}

inline double rms (const float* x, std::size_t n)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double (x[i]) * double (x[i]);
    return std::sqrt (sum / double (n));
}

inline double rms (const std::vector<float>& x)
{
    return rms (x.data(), x.size());
}

/** The DFT of h at f (a fraction of the sampling rate), in double. */
inline std::complex<double> responseAt (const std::vector<float>& h, double f)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> rotation = std::polar (1.0, -2.0 * pi * f);
    std::complex<double> z = 1.0;
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        sum += double (h[k]) * z;
        z *= rotation;
        if ((k & 1023) == 1023)
            z = std::polar (1.0, -2.0 * pi * f * double (k + 1)); // no drift over long responses
    }
    return sum;
}

/** B(z)/A(z) at f, coefficients lowest power of z^-1 first. */
inline std::complex<double> rationalAt (const std::vector<double>& b, const std::vector<double>& a, double f)
{
    const std::complex<double> zInv = std::polar (1.0, -2.0 * pi * f);
    const auto poly = [&] (const std::vector<double>& c) {
        std::complex<double> v = 0.0;
        for (auto k = c.size(); k-- > 0;)
            v = v * zInv + c[k];
        return v;
    };
    return poly (b) / poly (a);
}

/** Phase delay -arg H / (2 pi f) in samples, the phase unwrapped from f = 0 by a fine walk. */
template <typename Response>
double phaseDelay (Response&& response, double f)
{
    constexpr int steps = 2000;
    double phase = std::arg (response (1e-7));
    double previous = phase;
    for (int s = 1; s <= steps; ++s)
    {
        const double p = std::arg (response (f * s / steps));
        double d = p - previous;
        d -= 2.0 * pi * std::round (d / (2.0 * pi));
        phase += d;
        previous = p;
    }
    return -phase / (2.0 * pi * f);
}

/** Phase delay of a measured response whose phase lies near a model's: the model's unwrapped phase
    delay plus the (wrapped) phase difference between the two, so the measured response needs no
    walk of its own. */
template <typename Measured, typename Model>
double phaseDelayNear (Measured&& measured, Model&& model, double f)
{
    double d = std::arg (measured (f) / model (f));
    return phaseDelay (model, f) - d / (2.0 * pi * f);
}

/** Group delay -d arg H / d(2 pi f) in samples by a central difference. */
template <typename Response>
double groupDelay (Response&& response, double f)
{
    const double h = 1e-6;
    double d = std::arg (response (f + h)) - std::arg (response (f - h));
    d -= 2.0 * pi * std::round (d / (2.0 * pi));
    return -d / (2.0 * pi * 2.0 * h);
}

/** Energy (relative to the total) outside narrow bands around the harmonics of f0, counted below
    `below` (the Nyquist frequency by default): what aliasing folded back. x is windowed (four-term
    Blackman-Harris) and transformed whole; its length is a power of two. */
inline double aliasEnergyRatio (const std::vector<float>& x, double f0, double fs, double below = 0.0)
{
    if (below <= 0.0)
        below = fs / 2;
    const int n = int (x.size());
    std::vector<float> window (x.size()), spectrum (x);
    BlockOps::bhw4 (window.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i)
        spectrum[i] *= window[i];
    BlockOps::realfft (spectrum.data(), n);

    constexpr int guardBins = 10; // the window's main lobe and near skirt
    const double binWidth = fs / n;
    double total = 0.0, alias = 0.0;
    for (int k = guardBins; k < n / 2; ++k)
    {
        const double power = double (spectrum[std::size_t (2 * k)]) * spectrum[std::size_t (2 * k)]
                           + double (spectrum[std::size_t (2 * k + 1)]) * spectrum[std::size_t (2 * k + 1)];
        const double f = k * binWidth;
        const double harmonic = std::round (f / f0);
        const bool nearHarmonic = harmonic >= 1.0 && std::fabs (f - harmonic * f0) <= guardBins * binWidth;
        total += power;
        if (! nearHarmonic && f < below)
            alias += power;
    }
    return alias / total;
}

inline double toDecibels (double powerRatio)
{
    return 10.0 * std::log10 (powerRatio);
}
} // namespace sigdsp::synthtest
