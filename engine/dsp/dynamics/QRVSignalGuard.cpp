#include "engine/dsp/dynamics/QRVSignalGuard.h"

#include "engine/dsp/QRVSimdSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
    /** One sample: not finite becomes 0, the rest is held within ±ceiling. */
    inline float _limited (float x, float ceiling, bool& foundNonFinite) noexcept
    {
        if (! std::isfinite (x))
        {
            foundNonFinite = true;
            return 0.0f;
        }

        return x > ceiling ? ceiling : (x < -ceiling ? -ceiling : x);
    }

    // GCC 12 takes the undefined vectors that some AVX-512 intrinsics start from for
    // uninitialised ones.
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    #pragma GCC diagnostic ignored "-Wuninitialized"

    /** The vector rule of limit sixteen samples at a time; returns how many it guarded,
        clears allFinite when one of them was not finite and raises peak to the largest magnitude
        it left. */
    __attribute__ ((target ("avx2,fma,avx512f,avx512dq,avx512vl")))
    int _limitAvx512 (float* samples, int numSamples, float ceiling, bool& allFinite, float& peak) noexcept
    {
        const __m512 magnitudeMask = _mm512_castsi512_ps (_mm512_set1_epi32 (0x7fffffff));
        const __m512 largest = _mm512_set1_ps (FLT_MAX);
        const __m512 high = _mm512_set1_ps (ceiling);
        const __m512 low = _mm512_set1_ps (-ceiling);
        __mmask16 finiteEverywhere = 0xffff;
        __m512 loudest = _mm512_setzero_ps();
        int i = 0;

        for (; i + 16 <= numSamples; i += 16)
        {
            const __m512 x = _mm512_loadu_ps (samples + i);
            const __mmask16 finite = _mm512_cmp_ps_mask (_mm512_and_ps (x, magnitudeMask), largest, _CMP_LE_OQ);
            const __m512 clamped = _mm512_maskz_mov_ps (finite, _mm512_max_ps (_mm512_min_ps (x, high), low));
            _mm512_storeu_ps (samples + i, clamped);
            loudest = _mm512_max_ps (loudest, _mm512_and_ps (clamped, magnitudeMask));
            finiteEverywhere = (__mmask16) (finiteEverywhere & finite);
        }

        allFinite = finiteEverywhere == 0xffff;
        peak = std::max (peak, _mm512_reduce_max_ps (loudest));
        return i;
    }

    #pragma GCC diagnostic pop

    /** The same eight samples at a time. */
    __attribute__ ((target ("avx2")))
    int _limitAvx2 (float* samples, int numSamples, float ceiling, bool& allFinite, float& peak) noexcept
    {
        const __m256 magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 largest = _mm256_set1_ps (FLT_MAX);
        const __m256 high = _mm256_set1_ps (ceiling);
        const __m256 low = _mm256_set1_ps (-ceiling);
        __m256 finiteEverywhere = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
        __m256 loudest = _mm256_setzero_ps();
        int i = 0;

        for (; i + 8 <= numSamples; i += 8)
        {
            const __m256 x = _mm256_loadu_ps (samples + i);
            const __m256 finite = _mm256_cmp_ps (_mm256_and_ps (x, magnitudeMask), largest, _CMP_LE_OQ);
            const __m256 clamped = _mm256_and_ps (_mm256_max_ps (_mm256_min_ps (x, high), low), finite);
            _mm256_storeu_ps (samples + i, clamped);
            loudest = _mm256_max_ps (loudest, _mm256_and_ps (clamped, magnitudeMask));
            finiteEverywhere = _mm256_and_ps (finiteEverywhere, finite);
        }

        allFinite = _mm256_movemask_ps (finiteEverywhere) == 0xff;
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, loudest);
        for (const float lane : lanes)
            peak = std::max (peak, lane);
        return i;
    }

    /** The SSE2 rule four samples at a time and the one-by-one rule for the rest. */
    bool _limitSse2 (float* samples, int numSamples, float ceiling, float& peak) noexcept
    {
        const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 largest = _mm_set1_ps (FLT_MAX);
        const __m128 high = _mm_set1_ps (ceiling);
        const __m128 low = _mm_set1_ps (-ceiling);
        __m128 allFinite = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        __m128 loudest = _mm_setzero_ps();
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 x = _mm_loadu_ps (samples + i);
            const __m128 finite = _mm_cmple_ps (_mm_and_ps (x, magnitudeMask), largest);
            const __m128 clamped = _mm_and_ps (_mm_max_ps (_mm_min_ps (x, high), low), finite);
            _mm_storeu_ps (samples + i, clamped);
            loudest = _mm_max_ps (loudest, _mm_and_ps (clamped, magnitudeMask));
            allFinite = _mm_and_ps (allFinite, finite);
        }

        bool foundNonFinite = _mm_movemask_ps (allFinite) != 0xf;
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, loudest);
        for (const float lane : lanes)
            peak = std::max (peak, lane);

        for (; i < numSamples; ++i)
        {
            samples[i] = _limited (samples[i], ceiling, foundNonFinite);
            peak = std::max (peak, std::abs (samples[i]));
        }

        return foundNonFinite;
    }
}

bool QRVSignalGuard::limit (float* samples, int numSamples, float ceiling) noexcept
{
    float peak = 0.0f;
    return limit (samples, numSamples, ceiling, peak);
}

bool QRVSignalGuard::limit (float* samples, int numSamples, float ceiling, float& peak) noexcept
{
    // Several at a time without branches: a sample is finite when its magnitude compares at most
    // FLT_MAX (NaN compares false); finite samples are clamped, the others masked to 0. The peak
    // is taken of what is stored, so it is the one a separate pass over the block would find.
    peak = 0.0f;
    bool allFinite = true;
    int done = 0;

    if (QRVSimdSupport::useAvx512() && numSamples >= 16)
        done = _limitAvx512 (samples, numSamples, ceiling, allFinite, peak);
    else if (QRVSimdSupport::useAvx2AndFma() && numSamples >= 8)
        done = _limitAvx2 (samples, numSamples, ceiling, allFinite, peak);

    float restPeak = 0.0f;
    const bool restFinite = ! _limitSse2 (samples + done, numSamples - done, ceiling, restPeak);
    peak = std::max (peak, restPeak);
    return ! (allFinite && restFinite);
}
