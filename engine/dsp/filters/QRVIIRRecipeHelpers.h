#pragma once

#include "engine/dsp/filters/QRVFilterMode.h"

#include <immintrin.h>

/** The peak and shelf recipes of QRVIIRCoefficients::setCoefficients four or eight sets at a
    time, in AVX (__m256d) or AVX-512 (__m512d) vectors, for callers compiled for those
    instructions (QRVSimdSupport chooses them at run time).

    Each lane does the scalar recipe operation for operation (the same rational approximations,
    the one division and the square roots, multiplies and adds without fusing), so the sets are
    bit for bit those of the scalar recipe. The arguments are those the recipe has after its
    clamps: frequency within its limits, Q and gain sanitised.

    The recipes are templates over the vector type, built on the primitives below (one overload
    per width, each with its own instruction set). A file includes this header inside a
    "#pragma GCC target" region naming the widest set it uses, so that the templates are compiled
    for it; they have internal linkage, so that files compiled for other sets keep their own.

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
        return { add (c<D> (1.0), lift), a1, sub (a2, lift), a1, a2 };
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
            return { mul (mul (A, add (sub (plusK, minusCos), betaK)), R),
                     mul (mul (mul (c<D> (2.0), A), sub (minusK, plusCos)), R),
                     mul (mul (A, sub (sub (plusK, minusCos), betaK)), R),
                     mul (mul (c<D> (-2.0), add (minusK, plusCos)), R),
                     mul (sub (add (plusK, minusCos), betaK), R) };
        }

        const D R = div (c<D> (1.0), add (sub (plusK, minusCos), betaK));
        return { mul (mul (A, add (add (plusK, minusCos), betaK)), R),
                 mul (mul (mul (c<D> (-2.0), A), add (minusK, plusCos)), R),
                 mul (mul (A, sub (add (plusK, minusCos), betaK)), R),
                 mul (mul (c<D> (2.0), sub (minusK, plusCos)), R),
                 mul (sub (sub (plusK, minusCos), betaK), R) };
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
