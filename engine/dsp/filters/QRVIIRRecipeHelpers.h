#pragma once

#include "engine/dsp/filters/QRVFilterMode.h"
#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"

#include <immintrin.h>

#include <cmath>

/** The peak and shelf recipes of QRVIIRCoefficients::setCoefficients four or eight sets at a
    time, in AVX (__m256d) or AVX-512 (__m512d) vectors, for callers compiled for those
    instructions (QRVSimdSupport chooses them at run time). The one-lane primitives (double) let the
    scalar recipe run the same templates, so that every width makes the same sets.

    Each lane does the scalar recipe operation for operation (the same rational approximations,
    the one division and the square roots, multiplies and adds without fusing), so the sets are
    bit for bit those of the scalar recipe. The arguments are those the recipe has after its
    clamps: frequency within its limits, Q and gain sanitised.

    The recipes are templates over the vector type, built on the primitives below (one overload
    per width, each with its own instruction set). A file that uses a vector width includes this
    header inside a "#pragma GCC target" region naming the widest set it uses, so that the
    templates are compiled for it; they have internal linkage, so that files compiled for other
    sets keep their own.

    Audio thread; allocates nothing. */
namespace QRVIIRRecipeHelpers
{
    /** Five coefficients, one set per lane. */
    template <typename D>
    struct Sets
    {
        D b0, b1, b2, a1, a2;
    };

    /** The recipe's sine and cosine of w, each as its approximation's numerator and denominator. */
    template <typename D>
    struct SinCos
    {
        D sinNumerator, sinDenominator, cosNumerator, cosDenominator;
    };

    //==============================================================================
    // Primitives, AVX (four lanes).

    template <typename D> D c (double x) noexcept;

    template <>
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d c<__m256d> (double x) noexcept { return _mm256_set1_pd (x); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d add (__m256d a, __m256d b) noexcept { return _mm256_add_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d sub (__m256d a, __m256d b) noexcept { return _mm256_sub_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d mul (__m256d a, __m256d b) noexcept { return _mm256_mul_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d div (__m256d a, __m256d b) noexcept { return _mm256_div_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d sqrt (__m256d a) noexcept { return _mm256_sqrt_pd (a); }
    /** -a, by the sign bit alone. */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d negated (__m256d a) noexcept { return _mm256_xor_pd (a, _mm256_set1_pd (-0.0)); }

    /** x < limit ? limit : x. */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d raisedTo (__m256d x, __m256d limit) noexcept
    {
        return _mm256_blendv_pd (x, limit, _mm256_cmp_pd (x, limit, _CMP_LT_OQ));
    }

    /** The recipe's clamp, lane by lane: x < lowest ? lowest : (highest < x ? highest : x). */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d clamp (__m256d x, __m256d lowest, __m256d highest) noexcept
    {
        const __m256d upper = _mm256_blendv_pd (x, highest, _mm256_cmp_pd (highest, x, _CMP_LT_OQ));
        return _mm256_blendv_pd (upper, lowest, _mm256_cmp_pd (x, lowest, _CMP_LT_OQ));
    }

    /** The recipe's sanitising of Q and gain: NaN takes the fallback, the rest is clamped. */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d sanitised (__m256d x, double fallback, double lowest, double highest) noexcept
    {
        const __m256d isNaN = _mm256_cmp_pd (x, x, _CMP_UNORD_Q);
        return _mm256_blendv_pd (clamp (x, c<__m256d> (lowest), c<__m256d> (highest)), c<__m256d> (fallback), isNaN);
    }

    /** Lane masks: a < b (false for NaN), m ? x : y, and, or, whether any lane is set. */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d less (__m256d a, __m256d b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LT_OQ); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d select (__m256d m, __m256d x, __m256d y) noexcept { return _mm256_blendv_pd (y, x, m); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d both (__m256d a, __m256d b) noexcept { return _mm256_and_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d either (__m256d a, __m256d b) noexcept { return _mm256_or_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline bool anyLane (__m256d m) noexcept { return _mm256_movemask_pd (m) != 0; }

    //==============================================================================
    // Primitives, AVX-512 (eight lanes), the same operations.
    template <>
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d c<__m512d> (double x) noexcept { return _mm512_set1_pd (x); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d add (__m512d a, __m512d b) noexcept { return _mm512_add_pd (a, b); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d sub (__m512d a, __m512d b) noexcept { return _mm512_sub_pd (a, b); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d mul (__m512d a, __m512d b) noexcept { return _mm512_mul_pd (a, b); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d div (__m512d a, __m512d b) noexcept { return _mm512_div_pd (a, b); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d sqrt (__m512d a) noexcept { return _mm512_sqrt_pd (a); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d negated (__m512d a) noexcept { return _mm512_xor_pd (a, _mm512_set1_pd (-0.0)); }

    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d raisedTo (__m512d x, __m512d limit) noexcept
    {
        return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, limit, _CMP_LT_OQ), x, limit);
    }

    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d clamp (__m512d x, __m512d lowest, __m512d highest) noexcept
    {
        const __m512d upper = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (highest, x, _CMP_LT_OQ), x, highest);
        return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, lowest, _CMP_LT_OQ), upper, lowest);
    }

    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d sanitised (__m512d x, double fallback, double lowest, double highest) noexcept
    {
        const __mmask8 isNaN = _mm512_cmp_pd_mask (x, x, _CMP_UNORD_Q);
        return _mm512_mask_blend_pd (isNaN, clamp (x, c<__m512d> (lowest), c<__m512d> (highest)), c<__m512d> (fallback));
    }

    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __mmask8 less (__m512d a, __m512d b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_LT_OQ); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __m512d select (__mmask8 m, __m512d x, __m512d y) noexcept { return _mm512_mask_blend_pd (m, y, x); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __mmask8 both (__mmask8 a, __mmask8 b) noexcept { return (__mmask8) (a & b); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline __mmask8 either (__mmask8 a, __mmask8 b) noexcept { return (__mmask8) (a | b); }
    __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
    inline bool anyLane (__mmask8 m) noexcept { return m != 0; }

    //==============================================================================
    // Primitives, one lane (double), the same operations: the scalar recipe's.
    template <>
    inline double c<double> (double x) noexcept { return x; }
    inline double add (double a, double b) noexcept { return a + b; }
    inline double sub (double a, double b) noexcept { return a - b; }
    inline double mul (double a, double b) noexcept { return a * b; }
    inline double div (double a, double b) noexcept { return a / b; }
    inline double sqrt (double a) noexcept { return std::sqrt (a); }
    inline double negated (double a) noexcept { return -a; }
    inline bool less (double a, double b) noexcept { return a < b; }
    inline double select (bool m, double x, double y) noexcept { return m ? x : y; }
    inline double raisedTo (double x, double limit) noexcept { return x < limit ? limit : x; }
    inline double clamp (double x, double lowest, double highest) noexcept { return x < lowest ? lowest : (highest < x ? highest : x); }
    inline bool both (bool a, bool b) noexcept { return a && b; }
    inline bool either (bool a, bool b) noexcept { return a || b; }
    inline bool anyLane (bool m) noexcept { return m; }

    //==============================================================================
    // The recipes, for either width.
namespace
{

    /** The sine and cosine of w, the angle the recipe makes from the frequency. */
    template <typename D>
    __attribute__ ((always_inline))
    inline SinCos<D> sinCosOfAngle (D w) noexcept
    {
        const D x2 = mul (w, w);

        SinCos<D> result;
        result.sinNumerator = mul (negated (w),
            add (c<D> (-11511339840.0), mul (x2, add (c<D> (1640635920.0), mul (x2, add (c<D> (-52785432.0), mul (x2, c<D> (479249.0))))))));
        result.sinDenominator = add (c<D> (11511339840.0), mul (x2, add (c<D> (277920720.0), mul (x2, add (c<D> (3177720.0), mul (x2, c<D> (18361.0)))))));
        result.cosNumerator = negated (
            add (c<D> (-39251520.0), mul (x2, add (c<D> (18471600.0), mul (x2, add (c<D> (-1075032.0), mul (c<D> (14615.0), x2)))))));
        result.cosDenominator = add (c<D> (39251520.0), mul (x2, add (c<D> (1154160.0), mul (x2, add (c<D> (16632.0), mul (x2, c<D> (127.0)))))));
        return result;
    }

    /** w = max (f, 2) 2 pi / rate, with twoPiOverRate = 2 pi / rate made as the recipe makes it;
        its sine and cosine. */
    template <typename D>
    __attribute__ ((always_inline))
    inline SinCos<D> sinCos (D frequency, D twoPiOverRate) noexcept
    {
        // std::max (f, 2.0) is f < 2 ? 2 : f.
        return sinCosOfAngle (mul (raisedTo (frequency, c<D> (2.0)), twoPiOverRate));
    }

    //==============================================================================
    // Roots near half the rate.
    //
    // The bilinear mapping squeezes the top of the band: a peak or shelf whose poles land near half
    // the rate rings far longer than its Q asks for. A low shelf cut by 72 dB with a Q of 12000 at
    // 0.995 x half of 88.2 kHz puts its poles at 0.9996 x pi with a radius of 1 - 8e-8: a mode
    // that decays by 1/e in 140 s, where the same Q at the corner would take 0.1 s. A glide that
    // changes the coefficients under a section's memories can pump such a mode to a loud tone
    // that nobody hears but that rules the limiter after the filters for minutes.
    //
    // So every root of a peak or shelf set (its poles, and its zeros alike) at an angle above
    // 0.75 x pi is kept within the radius 1 - nyquistRootMargin x t, t rising from 0 at 0.75 x pi
    // to 1 at pi linearly in the cosine of the angle (so the bound is continuous, and complex pairs
    // meet real roots on the negative axis at the same radius); the numerator is then scaled so
    // that the gain at 0 Hz is what it was. A mode at half the rate thus decays by 1/e within 100
    // samples (1.1 ms at 88.2 kHz), and only roots that ring longer than that move at all. (In the
    // glide above, bounds of 4000 and 500 samples still leave 1163 and 139 samples of silence
    // after the limiter; 200 samples leave none, and 100 keep a factor of two in hand.) Zeros
    // move as poles do, so that a flat peak (b = a) stays exactly flat and a sharp peak near half
    // the rate widens instead of turning into a dip. The other second-order recipes (low and high
    // pass, band passes, notch, all-pass) ring there alike when their Q is high (a gainless type
    // takes its Q from its height, up to 1e6): their poles keep the same bound
    // (boundedPolesNearNyquist), their zeros stay where the recipe puts them.
    //
    // Why the audible band keeps its response: moving a root at angle theta from radius r to r'
    // scales |1 - r e^(j (theta - w))|^2 at every w by r' / r, up to terms of about
    // (1 - r')^2 / (2 (1 - cos (theta - w))); the constant factor goes with the gain at 0 Hz, so
    // what is left is below 1e-4 (relative) wherever theta - w >= 0.29 x pi, which holds from 0
    // to 20 kHz at the bank's rates (88.2 kHz and above: 20 kHz is 0.4535 x pi there, the roots
    // that move lie above 0.75 x pi). The recipe tests hold the change within 0.001 dB from
    // 10 Hz to 20 kHz across shelves and peaks of every gain and Q the plug-in makes.

    /** The quadratic 1 + c1 z^-1 + c2 z^-2 (roots of z^2 + c1 z + c2) with its roots kept
        within the bound; dcNew / dcOld is the new value at z = 1 over the old one (both 1 when
        nothing moved). */
    template <typename D>
    struct BoundedQuadratic
    {
        D c1, c2, dcNew, dcOld;
        /** A lane mask, as less gives it. */
        decltype (less (D {}, D {})) moved;
    };

    template <typename D>
    __attribute__ ((always_inline))
    inline auto boundedQuadratic (D c1, D c2) noexcept
    {
        using namespace QRVIIRCoefficientsDefines;
        using M = decltype (less (c1, c2));
        const D zero = c<D> (0.0);
        const D one = c<D> (1.0);
        const D half = mul (c<D> (-0.5), c1);
        const D discriminant = sub (mul (half, half), c2);
        const M complex = less (discriminant, zero);

        // A complex pair r e^(+-j theta): r = sqrt (c2), cos theta = -c1 / 2 r.
        const D r = sqrt (select (complex, c2, one));
        const D cosine = div (half, r);
        const D ramp = mul (sub (c<D> (nyquistRegionCosine), cosine), c<D> (1.0 / (1.0 + nyquistRegionCosine)));
        const D t = select (less (ramp, zero), zero, select (less (one, ramp), one, ramp));
        const D highest = sub (one, mul (c<D> (nyquistRootMargin), t));
        const M pairMoved = both (complex, less (highest, r));
        const D pairC1 = mul (c1, div (highest, r));
        const D pairC2 = mul (highest, highest);

        // Two real roots: each one below -(1 - margin) is raised to it.
        const D spread = sqrt (select (complex, zero, discriminant));
        const D lower = select (complex, zero, sub (half, spread));
        const D upper = add (half, spread);
        const D floor = c<D> (nyquistRootMargin - 1.0);
        const M realMoved = less (lower, floor);
        const D lowerBound = select (realMoved, floor, lower);
        const D upperBound = select (less (upper, floor), floor, upper);

        BoundedQuadratic<D> result;
        result.c1 = select (pairMoved, pairC1, select (realMoved, negated (add (lowerBound, upperBound)), c1));
        result.c2 = select (pairMoved, pairC2, select (realMoved, mul (lowerBound, upperBound), c2));
        result.dcNew = select (pairMoved, add (add (one, pairC1), pairC2),
                               select (realMoved, mul (sub (one, lowerBound), sub (one, upperBound)), one));
        result.dcOld = select (pairMoved, add (add (one, c1), c2), select (realMoved, mul (sub (one, lower), sub (one, upper)), one));
        result.moved = either (pairMoved, realMoved);
        return result;
    }

    /** Whether the roots of z^2 + (b1 / b0) z + b2 / b0 (b0 > 0, roots within the unit circle,
        as the recipes make them) may lie beyond the bound: false only where boundedQuadratic
        surely moves none. The quadratic at -1 is the product of the roots' distances from -1:
        below 2 - 2 cos (pi / 4) = 0.586 for a pair beyond the bound, below 0.02 for real roots
        beyond it; 0.6 leaves rounding far behind. */
    template <typename D>
    __attribute__ ((always_inline))
    inline auto mayExceedBound (D b0, D b1, D b2) noexcept
    {
        return less (add (sub (b0, b1), b2), mul (c<D> (0.6), b0));
    }

    /** boundedNearNyquist for sets that may have roots beyond the bound. Inline: out of line,
        the call makes the gliding kernels keep their vectors in memory around it, which costs
        them more than the test before it. */
    template <typename D>
    __attribute__ ((always_inline))
    inline Sets<D> boundedRoots (const Sets<D>& s) noexcept
    {
        const D one = c<D> (1.0);
        const auto poles = boundedQuadratic (s.a1, s.a2);
        const D inverse = div (one, s.b0);
        const auto zeros = boundedQuadratic (mul (s.b1, inverse), mul (s.b2, inverse));

        // H(1) kept: the numerator times (poles' new / old) over (zeros' new / old) at z = 1.
        const D scale = mul (s.b0, div (mul (poles.dcNew, zeros.dcOld), mul (poles.dcOld, zeros.dcNew)));
        const auto moved = either (poles.moved, zeros.moved);
        return { select (moved, scale, s.b0), select (moved, mul (scale, zeros.c1), s.b1), select (moved, mul (scale, zeros.c2), s.b2),
                 select (moved, poles.c1, s.a1), select (moved, poles.c2, s.a2) };
    }

    /** The set with its roots near half the rate kept within the bound (see above); the set
        itself, bit for bit, when none lies beyond it. */
    template <typename D>
    __attribute__ ((always_inline))
    inline Sets<D> boundedNearNyquist (const Sets<D>& s) noexcept
    {
        const auto mayMove = either (mayExceedBound (c<D> (1.0), s.a1, s.a2), mayExceedBound (s.b0, s.b1, s.b2));
        if (__builtin_expect (anyLane (mayMove), 0))
            return boundedRoots (s);
        return s;
    }

    /** The set with its poles near half the rate kept within the bound, its zeros where they
        are, and the numerator scaled so that the gain at 0 Hz is what it was; the set itself,
        bit for bit, when no pole lies beyond the bound. For the other second-order recipes (low
        and high pass, band passes, notch), whose poles ring near half the rate as a peak's do
        but whose zeros do not: at +1 or -1 on the unit circle, or, for a notch, on it at the
        notch (so that it stays as deep wherever it lies). The audible band keeps its response as
        for boundedNearNyquist. */
    template <typename D>
    __attribute__ ((always_inline))
    inline Sets<D> boundedPolesNearNyquist (const Sets<D>& s) noexcept
    {
        if (__builtin_expect (! anyLane (mayExceedBound (c<D> (1.0), s.a1, s.a2)), 1))
            return s;

        const auto poles = boundedQuadratic (s.a1, s.a2);
        const D scale = div (poles.dcNew, poles.dcOld);
        return { select (poles.moved, mul (s.b0, scale), s.b0), select (poles.moved, mul (s.b1, scale), s.b1),
                 select (poles.moved, mul (s.b2, scale), s.b2), select (poles.moved, poles.c1, s.a1), select (poles.moved, poles.c2, s.a2) };
    }

    //==============================================================================
    /** The peak's sets from its sine and cosine, Q, gain and A = sqrt (gain). */
    template <typename D>
    __attribute__ ((always_inline))
    inline Sets<D> peak (const SinCos<D>& sc, D Q, D gain, D A) noexcept
    {
        const D E = mul (mul (mul (c<D> (2.0), Q), sc.sinDenominator), A);
        const D R = div (c<D> (1.0), mul (sc.cosDenominator, add (E, sc.sinNumerator)));
        const D share = mul (sc.sinNumerator, mul (sc.cosDenominator, R));
        const D a2 = sub (c<D> (1.0), mul (c<D> (2.0), share));
        const D lift = mul (share, sub (gain, c<D> (1.0)));
        const D a1 = mul (mul (mul (c<D> (-2.0), sc.cosNumerator), E), R);
        return boundedNearNyquist<D> ({ add (c<D> (1.0), lift), a1, sub (a2, lift), a1, a2 });
    }

    /** The low (lowShelf true) or high shelf's sets from its sine and cosine, Q and A. */
    template <typename D>
    __attribute__ ((always_inline))
    inline Sets<D> shelf (bool lowShelf, const SinCos<D>& sc, D Q, D A) noexcept
    {
        const D S = mul (sc.sinDenominator, Q);
        const D K = mul (sc.cosDenominator, S);
        const D cosK = mul (sc.cosNumerator, S);
        const D betaK = mul (mul (sqrt (A), sc.sinNumerator), sc.cosDenominator);
        const D plus = add (A, c<D> (1.0));
        const D minus = sub (A, c<D> (1.0));
        const D plusK = mul (plus, K);
        const D minusK = mul (minus, K);
        const D plusCos = mul (plus, cosK);
        const D minusCos = mul (minus, cosK);

        if (lowShelf)
        {
            const D R = div (c<D> (1.0), add (add (plusK, minusCos), betaK));
            return boundedNearNyquist<D> ({ mul (mul (A, add (sub (plusK, minusCos), betaK)), R),
                     mul (mul (mul (c<D> (2.0), A), sub (minusK, plusCos)), R),
                     mul (mul (A, sub (sub (plusK, minusCos), betaK)), R),
                     mul (mul (c<D> (-2.0), add (minusK, plusCos)), R),
                     mul (sub (add (plusK, minusCos), betaK), R) });
        }

        const D R = div (c<D> (1.0), add (sub (plusK, minusCos), betaK));
        return boundedNearNyquist<D> ({ mul (mul (A, add (add (plusK, minusCos), betaK)), R),
                 mul (mul (mul (c<D> (-2.0), A), add (minusK, plusCos)), R),
                 mul (mul (A, sub (add (plusK, minusCos), betaK)), R),
                 mul (mul (c<D> (2.0), sub (minusK, plusCos)), R),
                 mul (sub (sub (plusK, minusCos), betaK), R) });
    }

    /** The sets of one mode (peak, low or high shelf) from the clamped frequency, Q and gain. */
    template <typename D>
    __attribute__ ((always_inline))
    inline Sets<D> make (QRVFilterMode mode, D frequency, D twoPiOverRate, D Q, D gain) noexcept
    {
        const SinCos<D> sc = sinCos (frequency, twoPiOverRate);
        const D A = sqrt (gain);

        if (mode == QRVFilterMode::peak)
            return peak (sc, Q, gain, A);

        return shelf (mode == QRVFilterMode::lowShelf, sc, Q, A);
    }
}
}
