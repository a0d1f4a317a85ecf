#pragma once

#include <immintrin.h>

/** Levels in dB and gains from dB, four at a time in SSE2 (the baseline of every x86-64
    processor) and eight at a time with AVX2 and FMA, for the dynamics blocks that map a whole
    block of envelopes to gains. Both widths take the same steps; the wider one fuses each
    multiply and add of its series.

    log2 from the exponent and an odd series in t = (m - 1) / (m + 1) of the mantissa m taken into
    [1/sqrt 2, sqrt 2): |t| <= 0.1716, so the first term left out, t^11 / 11 times 2 / ln 2, is
    below 1e-9, and the error is the rounding of the float steps: within 3e-7 of the true log2,
    besides the rounding of the result itself (6e-8 of it), over every positive normal float
    (the tests hold both widths to that against double). 2^y
    from the nearest whole power and the degree-7 Taylor series of e^f, |f| <= 0.347, whose
    remainder is below 1e-8 relative: within 4e-7 relative of the true 2^y over -126 .. 127. In
    dB that is within 2e-6 dB of the library's log10 and pow, far below anything audible or any
    tolerance the limiter is held to.

    Audio thread; allocates nothing. */
namespace QRVDecibelMath
{
    /** log2 of positive, normal floats. */
    inline __m128 log2 (__m128 x) noexcept
    {
        const __m128i bits = _mm_castps_si128 (x);
        // Exponent and mantissa in [1, 2); a mantissa above sqrt 2 is halved and the exponent
        // raised, so that the series works on [1/sqrt 2, sqrt 2).
        __m128i exponent = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
        __m128 mantissa = _mm_or_ps (_mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x007fffff))), _mm_set1_ps (1.0f));
        const __m128 high = _mm_cmpgt_ps (mantissa, _mm_set1_ps (1.41421356f));
        mantissa = _mm_or_ps (_mm_and_ps (high, _mm_mul_ps (mantissa, _mm_set1_ps (0.5f))), _mm_andnot_ps (high, mantissa));
        exponent = _mm_sub_epi32 (exponent, _mm_castps_si128 (high));   // high is -1 where set

        const __m128 t = _mm_div_ps (_mm_sub_ps (mantissa, _mm_set1_ps (1.0f)), _mm_add_ps (mantissa, _mm_set1_ps (1.0f)));
        const __m128 t2 = _mm_mul_ps (t, t);
        // 2 / ln 2 (t + t^3/3 + t^5/5 + t^7/7 + t^9/9), |t| <= 0.1716.
        __m128 series = _mm_set1_ps (1.0f / 9.0f);
        series = _mm_add_ps (_mm_mul_ps (series, t2), _mm_set1_ps (1.0f / 7.0f));
        series = _mm_add_ps (_mm_mul_ps (series, t2), _mm_set1_ps (1.0f / 5.0f));
        series = _mm_add_ps (_mm_mul_ps (series, t2), _mm_set1_ps (1.0f / 3.0f));
        series = _mm_add_ps (_mm_mul_ps (series, t2), _mm_set1_ps (1.0f));
        const __m128 fraction = _mm_mul_ps (_mm_mul_ps (series, t), _mm_set1_ps (2.88539008f));
        return _mm_add_ps (_mm_cvtepi32_ps (exponent), fraction);
    }

    /** 2^y, y limited to -126 .. 127 (the normal floats). */
    inline __m128 exp2 (__m128 y) noexcept
    {
        y = _mm_min_ps (_mm_max_ps (y, _mm_set1_ps (-126.0f)), _mm_set1_ps (127.0f));
        const __m128i whole = _mm_cvtps_epi32 (y);    // nearest
        const __m128 f = _mm_mul_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (whole)), _mm_set1_ps (0.69314718f));
        // e^f, |f| <= 0.347: the series to f^7.
        __m128 series = _mm_set1_ps (1.0f / 5040.0f);
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (1.0f / 720.0f));
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (1.0f / 120.0f));
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (1.0f / 24.0f));
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (1.0f / 6.0f));
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (0.5f));
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (1.0f));
        series = _mm_add_ps (_mm_mul_ps (series, f), _mm_set1_ps (1.0f));
        const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (whole, _mm_set1_epi32 (127)), 23));
        return _mm_mul_ps (series, scale);
    }

    /** 20 log10 of an envelope, floored at `floorDecibels`; envelopes at or below 0 give the
        floor. Envelopes are 0 or normal (the followers flush what is below). */
    inline __m128 decibelsOf (__m128 envelope, float floorDecibels) noexcept
    {
        const __m128 positive = _mm_cmpgt_ps (envelope, _mm_setzero_ps());
        const __m128 safe = _mm_or_ps (_mm_and_ps (positive, envelope), _mm_andnot_ps (positive, _mm_set1_ps (1.0f)));
        const __m128 decibels = _mm_mul_ps (log2 (safe), _mm_set1_ps (6.02059991f));   // 20 log10 2
        const __m128 floor = _mm_set1_ps (floorDecibels);
        return _mm_or_ps (_mm_and_ps (positive, _mm_max_ps (decibels, floor)), _mm_andnot_ps (positive, floor));
    }

    /** 10^(decibels / 20). */
    inline __m128 gainOf (__m128 decibels) noexcept
    {
        return exp2 (_mm_mul_ps (decibels, _mm_set1_ps (0.166096405f)));   // log2 10 / 20
    }

    #define QRV_AVX2_FMA __attribute__ ((target ("avx2,fma"), always_inline))

    /** log2 of positive, normal floats, eight at a time: log2's steps with fused series. */
    QRV_AVX2_FMA inline __m256 log2 (__m256 x) noexcept
    {
        const __m256i bits = _mm256_castps_si256 (x);
        __m256i exponent = _mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (127));
        __m256 mantissa = _mm256_or_ps (_mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x007fffff))), _mm256_set1_ps (1.0f));
        const __m256 high = _mm256_cmp_ps (mantissa, _mm256_set1_ps (1.41421356f), _CMP_GT_OQ);
        mantissa = _mm256_blendv_ps (mantissa, _mm256_mul_ps (mantissa, _mm256_set1_ps (0.5f)), high);
        exponent = _mm256_sub_epi32 (exponent, _mm256_castps_si256 (high));

        const __m256 t = _mm256_div_ps (_mm256_sub_ps (mantissa, _mm256_set1_ps (1.0f)), _mm256_add_ps (mantissa, _mm256_set1_ps (1.0f)));
        const __m256 t2 = _mm256_mul_ps (t, t);
        __m256 series = _mm256_set1_ps (1.0f / 9.0f);
        series = _mm256_fmadd_ps (series, t2, _mm256_set1_ps (1.0f / 7.0f));
        series = _mm256_fmadd_ps (series, t2, _mm256_set1_ps (1.0f / 5.0f));
        series = _mm256_fmadd_ps (series, t2, _mm256_set1_ps (1.0f / 3.0f));
        series = _mm256_fmadd_ps (series, t2, _mm256_set1_ps (1.0f));
        return _mm256_fmadd_ps (_mm256_mul_ps (series, t), _mm256_set1_ps (2.88539008f), _mm256_cvtepi32_ps (exponent));
    }

    /** 2^y, y limited to -126 .. 127, eight at a time: exp2's steps with a fused series. */
    QRV_AVX2_FMA inline __m256 exp2 (__m256 y) noexcept
    {
        y = _mm256_min_ps (_mm256_max_ps (y, _mm256_set1_ps (-126.0f)), _mm256_set1_ps (127.0f));
        const __m256i whole = _mm256_cvtps_epi32 (y);
        const __m256 f = _mm256_mul_ps (_mm256_sub_ps (y, _mm256_cvtepi32_ps (whole)), _mm256_set1_ps (0.69314718f));
        __m256 series = _mm256_set1_ps (1.0f / 5040.0f);
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (1.0f / 720.0f));
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (1.0f / 120.0f));
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (1.0f / 24.0f));
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (1.0f / 6.0f));
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (0.5f));
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (1.0f));
        series = _mm256_fmadd_ps (series, f, _mm256_set1_ps (1.0f));
        const __m256 scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (whole, _mm256_set1_epi32 (127)), 23));
        return _mm256_mul_ps (series, scale);
    }

    #undef QRV_AVX2_FMA
}
