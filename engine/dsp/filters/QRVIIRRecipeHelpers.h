#pragma once

#include "engine/dsp/filters/QRVFilterMode.h"

#include <immintrin.h>

/** The peak and shelf recipes of QRVIIRCoefficients::setCoefficients four sets at a time, in
    AVX vectors, for callers compiled for AVX2 (QRVSimdSupport chooses them at run time).

    Each lane does the scalar recipe operation for operation (the same rational approximations,
    the one division and the square roots, multiplies and adds without fusing), so the sets are
    bit for bit those of the scalar recipe. The arguments are those the recipe has after its
    clamps: frequency within its limits, Q and gain sanitised.

    Audio thread; allocates nothing. */
namespace QRVIIRRecipeHelpers
{
    /** Five coefficients, four sets. */
    struct Sets
    {
        __m256d b0, b1, b2, a1, a2;
    };

    /** The recipe's sine and cosine of w, each as its approximation's numerator and denominator. */
    struct SinCos
    {
        __m256d sinNumerator, sinDenominator, cosNumerator, cosDenominator;
    };

    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d c (double x) noexcept { return _mm256_set1_pd (x); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d add (__m256d a, __m256d b) noexcept { return _mm256_add_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d sub (__m256d a, __m256d b) noexcept { return _mm256_sub_pd (a, b); }
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d mul (__m256d a, __m256d b) noexcept { return _mm256_mul_pd (a, b); }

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
        return _mm256_blendv_pd (clamp (x, c (lowest), c (highest)), c (fallback), isNaN);
    }

    /** w = max (f, 2) 2 pi / rate, with twoPiOverRate = 2 pi / rate made as the recipe makes it. */
    __attribute__ ((target ("avx2"), always_inline))
    inline SinCos sinCos (__m256d frequency, __m256d twoPiOverRate) noexcept
    {
        // std::max (f, 2.0) is f < 2 ? 2 : f.
        const __m256d atLeastTwo = _mm256_blendv_pd (frequency, c (2.0), _mm256_cmp_pd (frequency, c (2.0), _CMP_LT_OQ));
        const __m256d w = mul (atLeastTwo, twoPiOverRate);
        const __m256d x2 = mul (w, w);
        const __m256d negativeZero = c (-0.0);

        SinCos result;
        result.sinNumerator = mul (_mm256_xor_pd (w, negativeZero),
            add (c (-11511339840.0), mul (x2, add (c (1640635920.0), mul (x2, add (c (-52785432.0), mul (x2, c (479249.0))))))));
        result.sinDenominator = add (c (11511339840.0), mul (x2, add (c (277920720.0), mul (x2, add (c (3177720.0), mul (x2, c (18361.0)))))));
        result.cosNumerator = _mm256_xor_pd (negativeZero,
            add (c (-39251520.0), mul (x2, add (c (18471600.0), mul (x2, add (c (-1075032.0), mul (c (14615.0), x2)))))));
        result.cosDenominator = add (c (39251520.0), mul (x2, add (c (1154160.0), mul (x2, add (c (16632.0), mul (x2, c (127.0)))))));
        return result;
    }

    /** The peak's sets from its sine and cosine, Q, gain and A = sqrt (gain). */
    __attribute__ ((target ("avx2"), always_inline))
    inline Sets peak (const SinCos& sc, __m256d Q, __m256d gain, __m256d A) noexcept
    {
        const __m256d E = mul (mul (mul (c (2.0), Q), sc.sinDenominator), A);
        const __m256d R = _mm256_div_pd (c (1.0), mul (sc.cosDenominator, add (E, sc.sinNumerator)));
        const __m256d share = mul (sc.sinNumerator, mul (sc.cosDenominator, R));
        const __m256d a2 = sub (c (1.0), mul (c (2.0), share));
        const __m256d lift = mul (share, sub (gain, c (1.0)));
        const __m256d a1 = mul (mul (mul (c (-2.0), sc.cosNumerator), E), R);
        return { add (c (1.0), lift), a1, sub (a2, lift), a1, a2 };
    }

    /** The low (lowShelf true) or high shelf's sets from its sine and cosine, Q and A. */
    __attribute__ ((target ("avx2"), always_inline))
    inline Sets shelf (bool lowShelf, const SinCos& sc, __m256d Q, __m256d A) noexcept
    {
        const __m256d S = mul (sc.sinDenominator, Q);
        const __m256d K = mul (sc.cosDenominator, S);
        const __m256d cosK = mul (sc.cosNumerator, S);
        const __m256d betaK = mul (mul (_mm256_sqrt_pd (A), sc.sinNumerator), sc.cosDenominator);
        const __m256d plus = add (A, c (1.0));
        const __m256d minus = sub (A, c (1.0));
        const __m256d plusK = mul (plus, K);
        const __m256d minusK = mul (minus, K);
        const __m256d plusCos = mul (plus, cosK);
        const __m256d minusCos = mul (minus, cosK);

        if (lowShelf)
        {
            const __m256d R = _mm256_div_pd (c (1.0), add (add (plusK, minusCos), betaK));
            return { mul (mul (A, add (sub (plusK, minusCos), betaK)), R),
                     mul (mul (mul (c (2.0), A), sub (minusK, plusCos)), R),
                     mul (mul (A, sub (sub (plusK, minusCos), betaK)), R),
                     mul (mul (c (-2.0), add (minusK, plusCos)), R),
                     mul (sub (add (plusK, minusCos), betaK), R) };
        }

        const __m256d R = _mm256_div_pd (c (1.0), add (sub (plusK, minusCos), betaK));
        return { mul (mul (A, add (add (plusK, minusCos), betaK)), R),
                 mul (mul (mul (c (-2.0), A), add (minusK, plusCos)), R),
                 mul (mul (A, sub (add (plusK, minusCos), betaK)), R),
                 mul (mul (c (2.0), sub (minusK, plusCos)), R),
                 mul (sub (sub (plusK, minusCos), betaK), R) };
    }

    /** The sets of one mode (peak, low or high shelf) from the clamped frequency, Q and gain. */
    __attribute__ ((target ("avx2"), always_inline))
    inline Sets make (QRVFilterMode mode, __m256d frequency, __m256d twoPiOverRate, __m256d Q, __m256d gain) noexcept
    {
        const SinCos sc = sinCos (frequency, twoPiOverRate);
        const __m256d A = _mm256_sqrt_pd (gain);

        if (mode == QRVFilterMode::peak)
            return peak (sc, Q, gain, A);

        return shelf (mode == QRVFilterMode::lowShelf, sc, Q, A);
    }
}
