#include "engine/dsp/filters/QRVHalfBandStage.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>

namespace
{
    /** Limits both lanes to +-FLT_MAX, so that the conversion to float stays finite. */
    inline __m128d _limitedSse2 (__m128d x) noexcept
    {
        return _mm_max_pd (_mm_min_pd (x, _mm_set1_pd (FLT_MAX)), _mm_set1_pd (-FLT_MAX));
    }

    inline void _storePair (__m128d pair, float* left, float* right) noexcept
    {
        const __m128 single = _mm_cvtpd_ps (_limitedSse2 (pair));
        _mm_store_ss (left, single);
        _mm_store_ss (right, _mm_shuffle_ps (single, single, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    /** sum over p of c[p] (x[-2p] + x[-2 (span - p)]) for one frame, with four sums in flight. */
    inline __m128d _foldedSse2 (const double* newest, const double* coefficients, int numTaps, int span) noexcept
    {
        __m128d sums[4] { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
        int p = 0;

        for (; p + 4 <= numTaps; p += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                const __m128d near = _mm_loadu_pd (newest - 2 * (p + k));
                const __m128d far = _mm_loadu_pd (newest - 2 * (span - p - k));
                sums[k] = _mm_add_pd (sums[k], _mm_mul_pd (_mm_set1_pd (coefficients[p + k]), _mm_add_pd (near, far)));
            }
        }

        for (; p < numTaps; ++p)
        {
            const __m128d near = _mm_loadu_pd (newest - 2 * p);
            const __m128d far = _mm_loadu_pd (newest - 2 * (span - p));
            sums[0] = _mm_add_pd (sums[0], _mm_mul_pd (_mm_set1_pd (coefficients[p]), _mm_add_pd (near, far)));
        }

        return _mm_add_pd (_mm_add_pd (sums[0], sums[1]), _mm_add_pd (sums[2], sums[3]));
    }

    /** The same for two frames at once (the newest and the one before), lanes: older left, older
        right, newer left, newer right. */
    __attribute__ ((target ("avx2,fma")))
    inline __m256d _foldedAvx2 (const double* newest, const double* coefficients, int numTaps, int span) noexcept
    {
        __m256d sums[4] { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
        int p = 0;

        for (; p + 4 <= numTaps; p += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                const __m256d near = _mm256_loadu_pd (newest - 2 * (p + k + 1));
                const __m256d far = _mm256_loadu_pd (newest - 2 * (span - p - k + 1));
                sums[k] = _mm256_fmadd_pd (_mm256_set1_pd (coefficients[p + k]), _mm256_add_pd (near, far), sums[k]);
            }
        }

        for (; p < numTaps; ++p)
        {
            const __m256d near = _mm256_loadu_pd (newest - 2 * (p + 1));
            const __m256d far = _mm256_loadu_pd (newest - 2 * (span - p + 1));
            sums[0] = _mm256_fmadd_pd (_mm256_set1_pd (coefficients[p]), _mm256_add_pd (near, far), sums[0]);
        }

        return _mm256_add_pd (_mm256_add_pd (sums[0], sums[1]), _mm256_add_pd (sums[2], sums[3]));
    }

    __attribute__ ((target ("avx2,fma")))
    inline __m128 _limitedToFloatAvx2 (__m256d x) noexcept
    {
        return _mm256_cvtpd_ps (_mm256_max_pd (_mm256_min_pd (x, _mm256_set1_pd (FLT_MAX)), _mm256_set1_pd (-FLT_MAX)));
    }
}

//==============================================================================
void QRVHalfBandStage::Ring::prepare (int frames)
{
    capacity = frames;
    samples.assign ((size_t) (4 * frames), 0.0);
    newest = 0;
}

void QRVHalfBandStage::Ring::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
    newest = 0;
}

//==============================================================================
void QRVHalfBandStage::prepare (const std::vector<double>& upSideTaps, const std::vector<double>& downSideTaps, bool useAvx2)
{
    mUpTaps = (int) upSideTaps.size();
    mDownTaps = (int) downSideTaps.size();
    mUpCoefficients.resize ((size_t) mUpTaps);
    mDownCoefficients.resize ((size_t) mDownTaps);

    for (int p = 0; p < mUpTaps; ++p)
        mUpCoefficients[(size_t) p] = 2.0 * upSideTaps[(size_t) (mUpTaps - 1 - p)];

    for (int p = 0; p < mDownTaps; ++p)
        mDownCoefficients[(size_t) p] = downSideTaps[(size_t) (mDownTaps - 1 - p)];

    // Oldest ages read, plus one for the two-frame kernels.
    mUpHistory.prepare (2 * mUpTaps + 1);
    mEvenHistory.prepare (2 * mDownTaps + 1);
    mOddHistory.prepare (mDownTaps + 2);
    mUseAvx2 = useAvx2;
}

void QRVHalfBandStage::reset() noexcept
{
    mUpHistory.clear();
    mEvenHistory.clear();
    mOddHistory.clear();
}

void QRVHalfBandStage::up (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    if (mUseAvx2)
        _upAvx2 (inLeft, inRight, outLeft, outRight, numFrames);
    else
        _upSse2 (inLeft, inRight, outLeft, outRight, numFrames);
}

void QRVHalfBandStage::down (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    if (mUseAvx2)
        _downAvx2 (inLeft, inRight, outLeft, outRight, numFrames);
    else
        _downSse2 (inLeft, inRight, outLeft, outRight, numFrames);
}

//==============================================================================
// Interpolator: out[2n] = sum_p 2 s_(M-p) (x[n - p] + x[n - (2M - 1) + p]), out[2n + 1] = x[n - M + 1].
void QRVHalfBandStage::_upSse2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mUpTaps - 1;

    for (int n = 0; n < numFrames; ++n)
    {
        const double* newest = mUpHistory.push (inLeft[n], inRight[n]);
        const __m128d even = _foldedSse2 (newest, mUpCoefficients.data(), mUpTaps, span);
        const double* odd = newest - 2 * (mUpTaps - 1);

        _storePair (even, outLeft + 2 * n, outRight + 2 * n);
        outLeft[2 * n + 1] = (float) odd[0];
        outRight[2 * n + 1] = (float) odd[1];
    }
}

// Decimator: out[m] = sum_p s_(M-p) (x[2m - 2p] + x[2m - 2 (2M - 1) + 2p]) + x[2m - 2M + 1] / 2.
void QRVHalfBandStage::_downSse2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mDownTaps - 1;
    const __m128d half = _mm_set1_pd (0.5);

    for (int m = 0; m < numFrames; ++m)
    {
        const double* even = mEvenHistory.push (inLeft[2 * m], inRight[2 * m]);
        const double* odd = mOddHistory.push (inLeft[2 * m + 1], inRight[2 * m + 1]);
        const __m128d centre = _mm_mul_pd (half, _mm_loadu_pd (odd - 2 * mDownTaps));
        const __m128d sum = _mm_add_pd (_foldedSse2 (even, mDownCoefficients.data(), mDownTaps, span), centre);

        _storePair (sum, outLeft + m, outRight + m);
    }
}

__attribute__ ((target ("avx2,fma")))
void QRVHalfBandStage::_upAvx2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mUpTaps - 1;
    int n = 0;

    for (; n + 2 <= numFrames; n += 2)
    {
        mUpHistory.push (inLeft[n], inRight[n]);
        const double* newest = mUpHistory.push (inLeft[n + 1], inRight[n + 1]);

        // Lanes: frame n left, right, frame n + 1 left, right.
        const __m128 even = _limitedToFloatAvx2 (_foldedAvx2 (newest, mUpCoefficients.data(), mUpTaps, span));
        const __m128 odd = _mm256_cvtpd_ps (_mm256_loadu_pd (newest - 2 * mUpTaps));

        const __m128 first = _mm_unpacklo_ps (even, odd);    // Le n, Lo n, Re n, Ro n
        const __m128 second = _mm_unpackhi_ps (even, odd);   // Le n+1, Lo n+1, Re n+1, Ro n+1
        _mm_storeu_ps (outLeft + 2 * n, _mm_movelh_ps (first, second));
        _mm_storeu_ps (outRight + 2 * n, _mm_movehl_ps (second, first));
    }

    if (n < numFrames)
        _upSse2 (inLeft + n, inRight + n, outLeft + 2 * n, outRight + 2 * n, numFrames - n);
}

__attribute__ ((target ("avx2,fma")))
void QRVHalfBandStage::_downAvx2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mDownTaps - 1;
    const __m256d half = _mm256_set1_pd (0.5);
    int m = 0;

    for (; m + 2 <= numFrames; m += 2)
    {
        mEvenHistory.push (inLeft[2 * m], inRight[2 * m]);
        mOddHistory.push (inLeft[2 * m + 1], inRight[2 * m + 1]);
        const double* even = mEvenHistory.push (inLeft[2 * m + 2], inRight[2 * m + 2]);
        const double* odd = mOddHistory.push (inLeft[2 * m + 3], inRight[2 * m + 3]);

        const __m256d centre = _mm256_loadu_pd (odd - 2 * (mDownTaps + 1));
        const __m256d sum = _mm256_fmadd_pd (half, centre, _foldedAvx2 (even, mDownCoefficients.data(), mDownTaps, span));

        // Lanes L m, R m, L m+1, R m+1 become L m, L m+1, R m, R m+1.
        const __m128 pair = _limitedToFloatAvx2 (sum);
        const __m128 byChannel = _mm_shuffle_ps (pair, pair, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (outLeft + m), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (outRight + m), byChannel);
    }

    if (m < numFrames)
        _downSse2 (inLeft + 2 * m, inRight + 2 * m, outLeft + m, outRight + m, numFrames - m);
}
