#include "engine/dsp/dynamics/QRVSignalGuard.h"

#include "engine/dsp/QRVSimdSupport.h"

#include <immintrin.h>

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

    /** The vector rule of limit eight samples at a time; returns how many it guarded and
        clears allFinite when one of them was not finite. */
    __attribute__ ((target ("avx2")))
    int _limitAvx2 (float* samples, int numSamples, float ceiling, bool& allFinite) noexcept
    {
        const __m256 magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 largest = _mm256_set1_ps (FLT_MAX);
        const __m256 high = _mm256_set1_ps (ceiling);
        const __m256 low = _mm256_set1_ps (-ceiling);
        __m256 finiteEverywhere = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
        int i = 0;

        for (; i + 8 <= numSamples; i += 8)
        {
            const __m256 x = _mm256_loadu_ps (samples + i);
            const __m256 finite = _mm256_cmp_ps (_mm256_and_ps (x, magnitudeMask), largest, _CMP_LE_OQ);
            const __m256 clamped = _mm256_max_ps (_mm256_min_ps (x, high), low);
            _mm256_storeu_ps (samples + i, _mm256_and_ps (clamped, finite));
            finiteEverywhere = _mm256_and_ps (finiteEverywhere, finite);
        }

        allFinite = _mm256_movemask_ps (finiteEverywhere) == 0xff;
        return i;
    }
}

bool QRVSignalGuard::limit (float* samples, int numSamples, float ceiling) noexcept
{
    // Several at a time without branches: a sample is finite when its magnitude compares at most
    // FLT_MAX (NaN compares false); finite samples are clamped, the others masked to 0. Every
    // sample comes out as from the one-by-one rule.
    if (QRVSimdSupport::useAvx2AndFma() && numSamples >= 8)
    {
        bool allFinite = true;
        const int done = _limitAvx2 (samples, numSamples, ceiling, allFinite);
        const bool restFinite = ! limit (samples + done, numSamples - done, ceiling);
        return ! (allFinite && restFinite);
    }

    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_set1_ps (FLT_MAX);
    const __m128 high = _mm_set1_ps (ceiling);
    const __m128 low = _mm_set1_ps (-ceiling);
    __m128 allFinite = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 x = _mm_loadu_ps (samples + i);
        const __m128 finite = _mm_cmple_ps (_mm_and_ps (x, magnitudeMask), largest);
        const __m128 clamped = _mm_max_ps (_mm_min_ps (x, high), low);
        _mm_storeu_ps (samples + i, _mm_and_ps (clamped, finite));
        allFinite = _mm_and_ps (allFinite, finite);
    }

    bool foundNonFinite = _mm_movemask_ps (allFinite) != 0xf;

    for (; i < numSamples; ++i)
        samples[i] = _limited (samples[i], ceiling, foundNonFinite);

    return foundNonFinite;
}
