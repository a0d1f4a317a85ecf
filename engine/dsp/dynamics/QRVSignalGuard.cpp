#include "engine/dsp/dynamics/QRVSignalGuard.h"

#include <emmintrin.h>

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
}

bool QRVSignalGuard::limit (float* samples, int numSamples, float ceiling) noexcept
{
    // Four at a time without branches: a sample is finite when its magnitude compares at most
    // FLT_MAX (NaN compares false); finite samples are clamped, the others masked to 0. Every
    // sample comes out as from the one-by-one rule.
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
