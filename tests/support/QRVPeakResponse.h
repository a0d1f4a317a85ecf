#pragma once

#include <cmath>
#include <complex>

/** |H| in dB of the analog peak prototype at f for a filter at f0, prewarped for the rate the
    effect filters at: the host rate doubled until it reaches 88.2 kHz. */
inline double qrvPeakResponseDb (double f, double f0, double q, double gainDb, double hostRate)
{
    constexpr double pi = 3.141592653589793238462643383279;
    double filterRate = hostRate;
    while (filterRate < 88200.0)
        filterRate *= 2.0;

    const std::complex<double> s (0.0, std::tan (pi * f / filterRate) / std::tan (pi * f0 / filterRate));
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
    return 20.0 * std::log10 (std::abs (h));
}

/** Q as the effect adapts a path's Q to the gain by default: above 6 dB it grows with |gain| / 6. */
inline double qrvAdaptedQ (double gainDb, double pathQ)
{
    const double g = std::abs (gainDb);
    return g > 6.0 ? pathQ * g / 6.0 : pathQ * (g / 12.0 + 0.5);
}
