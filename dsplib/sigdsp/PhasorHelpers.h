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

/** Calls store (i, e^(i (start + i step))) for i = 0..n-1 from four phasors, each stepping by four
    samples: four independent multiplication chains instead of one, and a quarter of the drift. */
template <typename Store>
void rotatePhasors (double start, double step, int n, Store&& store)
{
    Phasor lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = Phasor::at (start + double (k) * step);
    const Phasor jump = Phasor::at (4.0 * step);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            store (i + k, lanes[k]);
            lanes[k] *= jump;
        }
    for (int k = 0; i < n; ++i, ++k)
        store (i, lanes[k]);
}
} // namespace sigdsp::detail
