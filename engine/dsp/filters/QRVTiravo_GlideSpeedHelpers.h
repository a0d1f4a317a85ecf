#pragma once

#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"

/** QRVTiravo_GlideRun::glideSpeed as a template over QRVIIRRecipeHelpers' primitives: one glide
    (double, bool) for the scalar form, or a vector of them for the gliding run's kernels, which
    weigh every filter of a group at once. Every lane does the scalar operations in the same order,
    so every width finds the same speed, and so the same control intervals.

    Like QRVIIRRecipeHelpers, the templates have internal linkage and are compiled for the
    instruction set of the "#pragma GCC target" region the including file puts them in, without
    fused multiply-adds.

    Audio thread; allocates nothing. */
namespace QRVTiravo_GlideSpeedHelpers
{
namespace
{
    using namespace QRVIIRRecipeHelpers;

    /** w / sin w for w in 0 < w < pi. Below 0.5 by its series (every term positive; what the
        terms left out add is below 3e-8 of it); above, over the sine's series at w or at pi - w,
        whichever lies below pi / 2 (what its terms left out add is below 6e-8 of it there), which
        spares the library's sine. */
    template <typename D>
    __attribute__ ((always_inline))
    inline D angleOverSine (D w) noexcept
    {
        constexpr double pi = QRVIIRCoefficientsDefines::pi;
        const D v = select (less (c<D> (0.5 * pi), w), sub (c<D> (pi), w), w);
        const D v2 = mul (v, v);
        const D sine = mul (v, add (c<D> (1.0), mul (v2, add (c<D> (-1.0 / 6.0), mul (v2, add (c<D> (1.0 / 120.0), mul (v2,
                                   add (c<D> (-1.0 / 5040.0), mul (v2, add (c<D> (1.0 / 362880.0), mul (v2, c<D> (-1.0 / 39916800.0))))))))))));

        const D w2 = mul (w, w);
        const D series = add (c<D> (1.0), mul (w2, add (c<D> (1.0 / 6.0), mul (w2, add (c<D> (7.0 / 360.0), mul (w2,
                                        add (c<D> (31.0 / 15120.0), mul (w2, c<D> (127.0 / 604800.0)))))))));

        return select (less (w, c<D> (0.5)), series, div (w, sine));
    }

    /** How fast a glide moves the filter's response (see QRVTiravo_GlideRun::Glide for what the
        arguments are; peak is a mask, true for a peak and false for a low or high shelf).

        Within a glide (a segment also ends where a glide stops, so no ramp runs across that
        corner) a ramp strays from the exact sets by about the square of how far the filter's
        poles and zeros move within it, weighed by how sharp they are. They move with the
        frequency; a shelf's gain moves them apart (each by a quarter of the gain's relative
        rate), and a peak's gain and its Q widen or narrow them (the gain by half its rate). A move
        along the frequency axis counts 2 Q times, a change of width the root of Q times; towards
        half the rate the sets move faster than the frequency, by w / sin w (w the angle of the
        frequency; the recipe's tangent of w / 2 grows that much faster than w). Beyond 6 dB of
        lift or cut the stray grows with the depth: in proportion to sqrt (gain) or its inverse.
        The weights come from the longest interval that keeps each glide within 0.04 dB, searched
        for thousands of random glides of every mode, at 44.1 to 192 kHz, 10 Hz to 22 kHz, Q 0.05
        to 60 and gains to +-72 dB, and checked on as many others: they needed at most 0.76 for
        peaks and 0.83 for shelves (0.73 and 0.82 on the glides they were checked on).
        QRVTiravoGlideRampTest holds them to 0.05 dB. */
    template <typename D, typename Mask>
    __attribute__ ((always_inline))
    inline D glideSpeed (D frequencyRate, D qRate, D gainRate, D largestQ, D highestAngle, D depth, Mask peak) noexcept
    {
        const D zero = c<D> (0.0);
        const D angle = clamp (highestAngle, c<D> (1.0e-3), c<D> (3.14));
        const D q = raisedTo (largestQ, c<D> (1.0));
        const D rootRate = add (frequencyRate, select (peak, zero, mul (c<D> (0.25), gainRate)));
        const D widthRate = add (qRate, select (peak, mul (c<D> (0.5), gainRate), zero));
        const D moving = add (add (mul (mul (mul (c<D> (2.0), q), angleOverSine (angle)), rootRate), mul (QRVIIRRecipeHelpers::sqrt (q), widthRate)),
                              gainRate);

        constexpr double sixDecibels = 1.4125375446227544;   // sqrt (gain) of 6 dB
        const D relativeDepth = div (depth, c<D> (sixDecibels));
        const D depthFactor = select (less (c<D> (1.0), relativeDepth), relativeDepth, c<D> (1.0));   // std::max (1.0, relativeDepth)

        return mul (mul (select (peak, c<D> (0.8), c<D> (0.9)), depthFactor), moving);
    }
}
}
