/*
 * Builds the two directions of an exponential range curve as function objects that take the
 * range's ends with each call. Both share the same base, so one undoes the other up to
 * single-precision rounding.
 */
#include "core/parameters/QRVParameterCustomCurve_Hz.h"

#include <cmath>

namespace
{
    /** 10 to the exponent, exact for whole exponents (1000 for 3). */
    float baseOf (float exponent) noexcept
    {
        return (float) std::pow (10.0, (double) exponent);
    }
}

QRVParameterCustomCurve_Hz::RemapFunction QRVParameterCustomCurve_Hz::to0to1() const
{
    // The exponent and its base are captured by value, so the returned function does not depend on
    // this object's lifetime and the power is computed once.
    return [e = mExponent, b = baseOf (mExponent)] (double rangeStart, double rangeEnd, double value)
    {
        const auto s = (float) rangeStart;
        const auto n = (float) rangeEnd;
        const auto v = (float) value;

        if (s >= 0.0f)
            return (double) (std::log10 ((v - s) / (n - s) * (b - 1.0f) + 1.0f) / e);
        if (n <= 0.0f)
            return 0.0;
        // At v = n the logarithm equals e, giving 1; at v = 0 it is 0, giving 0.5, where the
        // negative half meets it.
        if (v >= 0.0f)
            return (double) (0.5f + 0.5f * std::log10 (v / n * (b - 1.0f) + 1.0f) / e);
        return (double) (0.5f - 0.5f * std::log10 (v / s * (b - 1.0f) + 1.0f) / e);
    };
}

QRVParameterCustomCurve_Hz::RemapFunction QRVParameterCustomCurve_Hz::from0to1() const
{
    return [b = baseOf (mExponent)] (double rangeStart, double rangeEnd, double proportion)
    {
        const auto s = (float) rangeStart;
        const auto n = (float) rangeEnd;
        const auto p = (float) proportion;

        if (s >= 0.0f)
            return (double) (s + (n - s) * (std::pow (b, p) - 1.0f) / (b - 1.0f));
        if (n <= 0.0f)
            return 0.0;
        if (p > 0.5f)
            return (double) (n * (std::pow (b, 2.0f * p - 1.0f) - 1.0f) / (b - 1.0f));
        return (double) (s * (std::pow (b, 1.0f - 2.0f * p) - 1.0f) / (b - 1.0f));
    };
}
