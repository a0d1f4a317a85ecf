#pragma once

#include <cmath>

// Shared by the generators, windows and crossfades of BlockOps only.
namespace sigdsp::detail
{
/** A unit complex number in double precision, rotated by complex multiplication: one sine and
    cosine per block instead of one per sample. */
struct Phasor
{
    double re = 1.0;
    double im = 0.0;

    static Phasor at (double angle) noexcept { return { std::cos (angle), std::sin (angle) }; }

    Phasor& operator*= (const Phasor& other) noexcept
    {
        const double r = re * other.re - im * other.im;
        im = re * other.im + im * other.re;
        re = r;
        return *this;
    }
};
} // namespace sigdsp::detail
