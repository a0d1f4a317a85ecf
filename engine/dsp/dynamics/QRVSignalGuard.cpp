#include "engine/dsp/dynamics/QRVSignalGuard.h"

#include "engine/dsp/QRVSimdSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <iterator>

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

    #define QRV_GUARD_AVX512 __attribute__ ((target ("avx2,fma,avx512f,avx512dq,avx512vl")))

    /** vrange selections: the operand of smaller magnitude with the first one's sign (a clamp to
        +-ceiling in one operation), and the larger magnitude with the sign cleared (a running
        peak). */
    constexpr int smallerMagnitudeFirstSign = 0b0010;
    constexpr int largerMagnitude = 0b1011;
    /** fpclass categories: quiet and signalling NaN, +Inf and -Inf. */
    constexpr int nonFiniteClasses = 0x01 | 0x80 | 0x08 | 0x10;

    /** The largest magnitude of sixteen samples at a time, with four running maxima so that
        no maximum waits for the one before it, and the last samples under a mask. */
    QRV_GUARD_AVX512
    float _peakAvx512 (const float* samples, int numSamples) noexcept
    {
        const __m512 magnitudeMask = _mm512_castsi512_ps (_mm512_set1_epi32 (0x7fffffff));
        __m512 loudest[4] { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
        int i = 0;

        for (; i + 64 <= numSamples; i += 64)
            for (int k = 0; k < 4; ++k)
                loudest[k] = _mm512_max_ps (loudest[k], _mm512_and_ps (_mm512_loadu_ps (samples + i + 16 * k), magnitudeMask));

        for (; i + 16 <= numSamples; i += 16)
            loudest[0] = _mm512_max_ps (loudest[0], _mm512_and_ps (_mm512_loadu_ps (samples + i), magnitudeMask));

        if (i < numSamples)
        {
            const auto rest = (__mmask16) ((1u << (numSamples - i)) - 1u);
            loudest[1] = _mm512_max_ps (loudest[1], _mm512_and_ps (_mm512_maskz_loadu_ps (rest, samples + i), magnitudeMask));
        }

        return _mm512_reduce_max_ps (_mm512_max_ps (_mm512_max_ps (loudest[0], loudest[1]), _mm512_max_ps (loudest[2], loudest[3])));
    }

    /** Sixteen samples of limit: stored clamped (a sample that is not finite as 0), and the
        largest magnitude that came in raised into largest, which a sample that is not finite
        sets to +Inf for good (vrange alone would let a NaN through). Three vector operations. */
    QRV_GUARD_AVX512 __attribute__ ((always_inline))
    inline void _limitSixteen (float* samples, __mmask16 lanes, __m512 ceiling, __m512& largest) noexcept
    {
        const __m512 x = _mm512_maskz_loadu_ps (lanes, samples);
        const auto finite = (__mmask16) ~_mm512_fpclass_ps_mask (x, nonFiniteClasses);
        _mm512_mask_storeu_ps (samples, lanes, _mm512_maskz_range_ps (finite, x, ceiling, smallerMagnitudeFirstSign));
        largest = _mm512_mask_range_ps (_mm512_set1_ps (std::numeric_limits<float>::infinity()), finite, largest, x, largerMagnitude);
    }

    /** The whole of limit sixteen samples at a time, the last ones under a mask, with four
        running maxima (no maximum waits for the one before it). When every sample was finite,
        the peak of what is left is the smaller of the ceiling and the largest magnitude that
        came in (clamping keeps the order of magnitudes); otherwise a pass over what was stored
        finds it. Returns whether every sample was finite. */
    QRV_GUARD_AVX512
    bool _limitAvx512 (float* samples, int numSamples, float ceiling, float& peak) noexcept
    {
        const __m512 high = _mm512_set1_ps (ceiling);
        __m512 largest[4] { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
        constexpr auto all = (__mmask16) 0xffff;
        int i = 0;

        for (; i + 64 <= numSamples; i += 64)
            for (int k = 0; k < 4; ++k)
                _limitSixteen (samples + i + 16 * k, all, high, largest[k]);

        for (; i + 16 <= numSamples; i += 16)
            _limitSixteen (samples + i, all, high, largest[0]);

        if (i < numSamples)
            _limitSixteen (samples + i, (__mmask16) ((1u << (numSamples - i)) - 1u), high, largest[1]);

        const float loudest = _mm512_reduce_max_ps (_mm512_max_ps (_mm512_max_ps (largest[0], largest[1]),
                                                                   _mm512_max_ps (largest[2], largest[3])));
        const bool allFinite = loudest <= FLT_MAX;
        peak = allFinite ? std::min (loudest, ceiling) : _peakAvx512 (samples, numSamples);
        return allFinite;
    }

    #undef QRV_GUARD_AVX512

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

    /** The largest magnitude eight samples at a time, with four running maxima. */
    __attribute__ ((target ("avx2")))
    float _peakAvx2 (const float* samples, int numSamples, int& done) noexcept
    {
        const __m256 magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 loudest[4] { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
        int i = 0;

        for (; i + 32 <= numSamples; i += 32)
            for (int k = 0; k < 4; ++k)
                loudest[k] = _mm256_max_ps (loudest[k], _mm256_and_ps (_mm256_loadu_ps (samples + i + 8 * k), magnitudeMask));

        for (; i + 8 <= numSamples; i += 8)
            loudest[0] = _mm256_max_ps (loudest[0], _mm256_and_ps (_mm256_loadu_ps (samples + i), magnitudeMask));

        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, _mm256_max_ps (_mm256_max_ps (loudest[0], loudest[1]), _mm256_max_ps (loudest[2], loudest[3])));
        done = i;
        return *std::max_element (std::begin (lanes), std::end (lanes));
    }

    /** The same four samples at a time, and one by one for the rest. */
    float _peakSse2 (const float* samples, int numSamples) noexcept
    {
        const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 loudest = _mm_setzero_ps();
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            loudest = _mm_max_ps (loudest, _mm_and_ps (_mm_loadu_ps (samples + i), magnitudeMask));

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, loudest);
        float peak = *std::max_element (std::begin (lanes), std::end (lanes));

        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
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
    // FLT_MAX (NaN compares false; AVX-512 asks its class instead); finite samples are clamped,
    // the others masked to 0. The peak is the one a separate pass over what is stored would find.
    peak = 0.0f;

    if (QRVSimdSupport::useAvx512())
        return ! _limitAvx512 (samples, numSamples, ceiling, peak);

    bool allFinite = true;
    int done = 0;

    if (QRVSimdSupport::useAvx2AndFma() && numSamples >= 8)
        done = _limitAvx2 (samples, numSamples, ceiling, allFinite, peak);

    float restPeak = 0.0f;
    const bool restFinite = ! _limitSse2 (samples + done, numSamples - done, ceiling, restPeak);
    peak = std::max (peak, restPeak);
    return ! (allFinite && restFinite);
}

float QRVSignalGuard::peak (const float* samples, int numSamples) noexcept
{
    if (QRVSimdSupport::useAvx512())
        return _peakAvx512 (samples, numSamples);

    int done = 0;
    const float vectorPeak = QRVSimdSupport::useAvx2AndFma() ? _peakAvx2 (samples, numSamples, done) : 0.0f;
    return std::max (vectorPeak, _peakSse2 (samples + done, numSamples - done));
}
