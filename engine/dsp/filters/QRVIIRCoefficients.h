#pragma once

#include "engine/dsp/filters/QRVFilterMode.h"

#include <complex>
#include <cstddef>
#include <cstdint>

/** One normalised coefficient set (a0 = 1) of a first- or second-order section:

        H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)

    with the terms beyond the order left out. Order 0 is the pass-through set (b0 = 1, every other
    coefficient 0), order 1 means b2 = a2 = 0.

    The recipes evaluate tangent, sine and cosine with fixed rational approximations rather than
    the maths library. Inputs that a recipe cannot take are clamped, so no argument ever produces a
    non-finite coefficient: Q at or below 0 and gains at or below 0 are raised to a tiny positive
    floor, frequencies are kept between 0.01 Hz and 0.4976 fs (where the
    approximations still give poles inside the unit circle), and a sample rate that is not a positive
    number leaves the set unchanged. The peak and shelf sets keep their poles and zeros near half
    the rate within a radius that lets every mode there decay within 100 samples, and the other
    second-order sets their poles, with the gain at 0 Hz unchanged
    (QRVIIRRecipeHelpers::boundedNearNyquist says why and what it costs).

    A plain value type: copying it is how readers take a consistent snapshot. Never allocates. */
class QRVIIRCoefficients
{
public:
    /** How getMagnitudeForExpFrequencyArray stores each magnitude. */
    enum class MagnitudeWriteMode : int
    {
        Overwrite = 0,
        Add = 1,
        Multiply = 2
    };

    QRVIIRCoefficients() noexcept = default;

    /** |H| at each of count points z[k] = e^(-jw) on the unit circle, stored into magnitudes[k] as
        mode says. Two entries per step; an odd last entry gives the same result alone. */
    void getMagnitudeForExpFrequencyArray (const std::complex<double>* z, double* magnitudes, size_t count,
                                           MagnitudeWriteMode mode) const noexcept;

    /** Overwrites the set with the recipe of mode. A mode above 11, or a sample rate or frequency
        that is not a number, leaves the set unchanged. Audio thread safe. */
    void setCoefficients (QRVFilterMode mode, double sampleRate, double frequency, double q, double gain) noexcept;

    double getA1() const noexcept { return mA1; }
    double getA2() const noexcept { return mA2; }
    double getB1() const noexcept { return mB1; }
    double getB2() const noexcept { return mB2; }
    double getB0() const noexcept { return mB0; }
    /** 0 for the pass-through set, else 1 or 2. */
    std::uint64_t getOrder() const noexcept { return mOrder; }

    /** A second-order set from coefficients a recipe made elsewhere (the bank's vector runs). */
    static QRVIIRCoefficients secondOrder (double b0, double b1, double b2, double a1, double a2) noexcept
    {
        QRVIIRCoefficients set;
        set._set (b0, b1, b2, a1, a2, 2);
        return set;
    }

    bool operator== (const QRVIIRCoefficients& other) const noexcept;
    bool operator!= (const QRVIIRCoefficients& other) const noexcept { return ! (*this == other); }

    /** The rational approximations the recipes use, for |x| <= pi / 2 (tangent) and |x| <= pi
        (sine, cosine). */
    static double fastTan (double x) noexcept;
    static double fastSin (double x) noexcept;
    static double fastCos (double x) noexcept;

private:
    friend class QRVIIRCoefficientsBatch;

    /** Inline, so that a set built here and copied at once is never read back as a whole from
        the separate stores of its fields (which stalls). */
    void _set (double b0, double b1, double b2, double a1, double a2, std::uint64_t order) noexcept
    {
        mB0 = b0;
        mB1 = b1;
        mB2 = b2;
        mA1 = a1;
        mA2 = a2;
        mOrder = order;
    }

    /** A second-order peak or shelf set, its roots near half the rate kept within their bound. */
    void _setBounded (double b0, double b1, double b2, double a1, double a2) noexcept;
    /** Another second-order set, its poles near half the rate kept within the same bound. */
    void _setBoundedPoles (double b0, double b1, double b2, double a1, double a2) noexcept;

    double mA1 = 0.0;
    double mA2 = 0.0;
    double mB1 = 0.0;
    double mB2 = 0.0;
    double mB0 = 1.0;
    std::uint64_t mOrder = 0;
};
