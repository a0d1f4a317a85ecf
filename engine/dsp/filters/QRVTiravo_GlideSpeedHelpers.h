#pragma once

#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"

/** QRVTiravo_GlideRun::glideSpeeds as a template over QRVIIRRecipeHelpers' primitives: one glide
    (double, bool) for the scalar form, or a vector of them for the gliding run's kernels, which
    weigh every filter of a group at once. Every lane does the scalar operations in the same order,
    so every width finds the same speeds, and so the same control intervals.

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

    /** How fast a glide moves the filter's response, within a glide and across a stop. */
    template <typename D>
    struct Speeds
    {
        D withinAGlide, acrossAStop;
    };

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

        A peak of Q 1 to 2 moving along the frequency axis within a glide counts 2 sqrt (Q)
        times, not 2 Q: there the intervals that keep pure frequency glides within 0.05 dB shrink
        as 1 / sqrt (Q) (at Q 1.6 and 3 to 36 dB 1.5 to 3.1 times those that 2 Q gave, against 1.15
        to 2.4 at Q 1). Beyond Q 2 the weight goes on from there as Q - 0.59, so that sharper
        peaks gain little: over them the intervals measured seem to shrink as 1 / sqrt (Q) too,
        but high and deep ones near half the rate strayed beyond 0.05 dB at such intervals.
        Measured densely about each set's centre (a grid of a ninth of an octave alone hides a
        sharp peak's flanks), 1500 random peaks and shelves of Q 3 to 60, still, moving up to a
        tenth of an octave or anywhere, stayed within 0.013 dB within a glide (the jump of a
        glide's last tick aside: QRVTiravoGlideRampTest). A shelf's intervals shrink as 1 / Q
        (2.5 times as short at Q 4 as at Q 1). Across a stop the ramp strays in proportion to the move
        itself, not its square, so there the move counts 2 Q times for every mode. Random glides
        drawn as for the weights, but peaks of Q 1 to 2 alone, stayed within 0.04 dB as well.
        QRVTiravoGlideRampTest holds both intervals to 0.05 dB. */
    template <typename D, typename Mask>
    __attribute__ ((always_inline))
    inline Speeds<D> glideSpeeds (D frequencyRate, D qRate, D gainRate, D largestQ, D highestAngle, D depth, Mask peak) noexcept
    {
        const D zero = c<D> (0.0);
        const D angle = clamp (highestAngle, c<D> (1.0e-3), c<D> (3.14));
        const D q = raisedTo (largestQ, c<D> (1.0));
        const D rootQ = QRVIIRRecipeHelpers::sqrt (q);
        const D rootRate = add (frequencyRate, select (peak, zero, mul (c<D> (0.25), gainRate)));
        const D widthRate = add (qRate, select (peak, mul (c<D> (0.5), gainRate), zero));
        const D sharpening = angleOverSine (angle);
        auto moving = [&] (D alongQ) __attribute__ ((always_inline))
        {
            return add (add (mul (mul (mul (c<D> (2.0), alongQ), sharpening), rootRate), mul (rootQ, widthRate)), gainRate);
        };

        constexpr double sixDecibels = 1.4125375446227544;   // sqrt (gain) of 6 dB
        const D relativeDepth = mul (depth, c<D> (1.0 / sixDecibels));
        const D depthFactor = select (less (c<D> (1.0), relativeDepth), relativeDepth, c<D> (1.0));   // std::max (1.0, relativeDepth)
        const D weight = mul (select (peak, c<D> (0.8), c<D> (0.9)), depthFactor);

        // A peak's Q along the frequency axis: sqrt (Q) up to Q 2, Q - (2 - sqrt (2)) beyond.
        constexpr double rootTwoShortfall = 2.0 - 1.4142135623730951;
        const D shortfall = sub (q, rootQ);
        const D alongQ = sub (q, select (less (c<D> (rootTwoShortfall), shortfall), c<D> (rootTwoShortfall), shortfall));
        return { mul (weight, moving (select (peak, alongQ, q))), mul (weight, moving (q)) };
    }
}
}
