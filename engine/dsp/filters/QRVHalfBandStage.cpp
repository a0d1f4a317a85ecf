#include "engine/dsp/filters/QRVHalfBandStage.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
    constexpr float halfLimit = 0.5f * FLT_MAX;

    /** A half-size result back to full size, limited so that it stays finite. */
    inline float _doubledScalar (float half) noexcept
    {
        return 2.0f * std::min (std::max (half, -halfLimit), halfLimit);
    }

    inline __m128 _doubledSse2 (__m128 half) noexcept
    {
        const __m128 limited = _mm_max_ps (_mm_min_ps (half, _mm_set1_ps (halfLimit)), _mm_set1_ps (-halfLimit));
        return _mm_add_ps (limited, limited);
    }

    __attribute__ ((target ("avx2,fma")))
    inline __m256 _doubledAvx2 (__m256 half) noexcept
    {
        const __m256 limited = _mm256_max_ps (_mm256_min_ps (half, _mm256_set1_ps (halfLimit)), _mm256_set1_ps (-halfLimit));
        return _mm256_add_ps (limited, limited);
    }

    /** sum over p of c[p] (x(age p) + x(age span - p)) for the newest frame. */
    inline void _foldedOne (const float* newest, const float* coefficients, int numTaps, int span, float& left, float& right) noexcept
    {
        float sumLeft = 0.0f, sumRight = 0.0f;

        for (int p = 0; p < numTaps; ++p)
        {
            const float* near = newest - 2 * p;
            const float* far = newest - 2 * (span - p);
            sumLeft += coefficients[p] * (near[0] + far[0]);
            sumRight += coefficients[p] * (near[1] + far[1]);
        }

        left = sumLeft;
        right = sumRight;
    }

    /** The same for the two newest frames (lanes: older L, R, newer L, R), four sums in flight. */
    inline __m128 _foldedSse2 (const float* newest, const float* coefficients, int numTaps, int span) noexcept
    {
        __m128 sums[4] { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
        int p = 0;

        for (; p + 4 <= numTaps; p += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                const __m128 near = _mm_loadu_ps (newest - 2 * (p + k + 1));
                const __m128 far = _mm_loadu_ps (newest - 2 * (span - p - k + 1));
                sums[k] = _mm_add_ps (sums[k], _mm_mul_ps (_mm_set1_ps (coefficients[p + k]), _mm_add_ps (near, far)));
            }
        }

        for (; p < numTaps; ++p)
        {
            const __m128 near = _mm_loadu_ps (newest - 2 * (p + 1));
            const __m128 far = _mm_loadu_ps (newest - 2 * (span - p + 1));
            sums[0] = _mm_add_ps (sums[0], _mm_mul_ps (_mm_set1_ps (coefficients[p]), _mm_add_ps (near, far)));
        }

        return _mm_add_ps (_mm_add_ps (sums[0], sums[1]), _mm_add_ps (sums[2], sums[3]));
    }

    /** The first count floats of a vector, stored. */
    __attribute__ ((target ("avx2,fma")))
    inline void _storeFirstAvx2 (float* destination, __m256 values, int count) noexcept
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, values);
        std::copy (lanes, lanes + count, destination);
    }

    /** The same for the four newest frames (lanes: frames oldest to newest, L and R each). */
    __attribute__ ((target ("avx2,fma")))
    inline __m256 _foldedAvx2 (const float* newest, const float* coefficients, int numTaps, int span) noexcept
    {
        __m256 sums[4] { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
        int p = 0;

        for (; p + 4 <= numTaps; p += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                const __m256 near = _mm256_loadu_ps (newest - 2 * (p + k + 3));
                const __m256 far = _mm256_loadu_ps (newest - 2 * (span - p - k + 3));
                sums[k] = _mm256_fmadd_ps (_mm256_set1_ps (coefficients[p + k]), _mm256_add_ps (near, far), sums[k]);
            }
        }

        for (; p < numTaps; ++p)
        {
            const __m256 near = _mm256_loadu_ps (newest - 2 * (p + 3));
            const __m256 far = _mm256_loadu_ps (newest - 2 * (span - p + 3));
            sums[0] = _mm256_fmadd_ps (_mm256_set1_ps (coefficients[p]), _mm256_add_ps (near, far), sums[0]);
        }

        return _mm256_add_ps (_mm256_add_ps (sums[0], sums[1]), _mm256_add_ps (sums[2], sums[3]));
    }
}

namespace
{
    /** _foldedAvx2 for Blocks consecutive runs of four frames at once, for a tap count known here,
        as _foldedAvx512Blocks does for the eight-frame runs: the same operations in the same order
        in every lane, each frame vector loaded once for all runs. */
    template <int NumTaps, int Blocks>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void _accumulateAvx2 (const float* newest, const float* coefficients, int p, __m256 (*sums)[4], int k) noexcept
    {
        constexpr int span = 2 * NumTaps - 1;
        const __m256 c = _mm256_set1_ps (coefficients[p]);

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
        {
            const int later = 4 * (Blocks - 1 - b);
            const __m256 near = _mm256_loadu_ps (newest - 2 * (p + 3 + later));
            const __m256 far = _mm256_loadu_ps (newest - 2 * (span - p + 3 + later));
            sums[b][k] = _mm256_fmadd_ps (c, _mm256_add_ps (near, far), sums[b][k]);
        }
    }

    template <int NumTaps, int Blocks>
    __attribute__ ((target ("avx2,fma")))
    inline void _foldedAvx2Blocks (const float* newest, const float* coefficients, __m256* results) noexcept
    {
        __m256 sums[Blocks][4];

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
            for (int k = 0; k < 4; ++k)
                sums[b][k] = _mm256_setzero_ps();

        #pragma GCC unroll 16
        for (int p = 0; p + 4 <= NumTaps / 4 * 4; p += 4)
        {
            #pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                _accumulateAvx2<NumTaps, Blocks> (newest, coefficients, p + k, sums, k);
        }

        #pragma GCC unroll 4
        for (int p = NumTaps / 4 * 4; p < NumTaps; ++p)
            _accumulateAvx2<NumTaps, Blocks> (newest, coefficients, p, sums, 0);

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
            results[b] = _mm256_add_ps (_mm256_add_ps (sums[b][0], sums[b][1]), _mm256_add_ps (sums[b][2], sums[b][3]));
    }
}

namespace
{
    /** Half of the channels' frames, interleaved, eight at a time; returns the frames stored, a
        multiple of eight up to run. */
    __attribute__ ((target ("avx2,fma")))
    int _pushFramesAvx2 (const float* left, const float* right, float* frames, int run) noexcept
    {
        const __m256 half = _mm256_set1_ps (0.5f);
        int i = 0;

        for (; i + 8 <= run; i += 8)
        {
            const __m256 l = _mm256_loadu_ps (left + i);
            const __m256 r = _mm256_loadu_ps (right + i);
            const __m256 low = _mm256_unpacklo_ps (l, r);    // frames 0, 1 | 4, 5
            const __m256 high = _mm256_unpackhi_ps (l, r);   // frames 2, 3 | 6, 7
            _mm256_storeu_ps (frames + 2 * i, _mm256_mul_ps (half, _mm256_permute2f128_ps (low, high, 0x20)));
            _mm256_storeu_ps (frames + 2 * i + 8, _mm256_mul_ps (half, _mm256_permute2f128_ps (low, high, 0x31)));
        }

        return i;
    }

    /** Half of samples 2i .. 2i + 7 of the channels: frames i .. i + 3 of the even and of the
        odd history; returns the frames stored, a multiple of four up to run. */
    __attribute__ ((target ("avx2,fma")))
    int _pushSplitAvx2 (const float* left, const float* right, float* even, float* odd, int run) noexcept
    {
        const __m256 half = _mm256_set1_ps (0.5f);
        int i = 0;

        for (; i + 4 <= run; i += 4)
        {
            const __m256 l = _mm256_loadu_ps (left + 2 * i);
            const __m256 r = _mm256_loadu_ps (right + 2 * i);
            const __m256 low = _mm256_unpacklo_ps (l, r);    // L0 R0 L1 R1 | L4 R4 L5 R5
            const __m256 high = _mm256_unpackhi_ps (l, r);   // L2 R2 L3 R3 | L6 R6 L7 R7
            _mm256_storeu_ps (even + 2 * i, _mm256_mul_ps (half, _mm256_shuffle_ps (low, high, _MM_SHUFFLE (1, 0, 1, 0))));
            _mm256_storeu_ps (odd + 2 * i, _mm256_mul_ps (half, _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 2, 3, 2))));
        }

        return i;
    }

    #define QRV_PUSH_AVX512 __attribute__ ((target ("avx2,fma,avx512f,avx512dq,avx512vl")))

    /** _pushFramesAvx2 sixteen frames at a time, with two two-source permutes per sixteen frames
        rather than four shuffles per eight. */
    QRV_PUSH_AVX512
    int _pushFramesAvx512 (const float* left, const float* right, float* frames, int run) noexcept
    {
        const __m512 half = _mm512_set1_ps (0.5f);
        const __m512i firstEight = _mm512_setr_epi32 (0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const __m512i lastEight = _mm512_setr_epi32 (8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        int i = 0;

        for (; i + 16 <= run; i += 16)
        {
            const __m512 l = _mm512_loadu_ps (left + i);
            const __m512 r = _mm512_loadu_ps (right + i);
            _mm512_storeu_ps (frames + 2 * i, _mm512_mul_ps (half, _mm512_permutex2var_ps (l, firstEight, r)));
            _mm512_storeu_ps (frames + 2 * i + 16, _mm512_mul_ps (half, _mm512_permutex2var_ps (l, lastEight, r)));
        }

        return i;
    }

    /** _pushSplitAvx2 eight frames of either history at a time, with one two-source permute for
        each. */
    QRV_PUSH_AVX512
    int _pushSplitAvx512 (const float* left, const float* right, float* even, float* odd, int run) noexcept
    {
        const __m512 half = _mm512_set1_ps (0.5f);
        const __m512i evenSamples = _mm512_setr_epi32 (0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30);
        const __m512i oddSamples = _mm512_setr_epi32 (1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31);
        int i = 0;

        for (; i + 8 <= run; i += 8)
        {
            const __m512 l = _mm512_loadu_ps (left + 2 * i);
            const __m512 r = _mm512_loadu_ps (right + 2 * i);
            _mm512_storeu_ps (even + 2 * i, _mm512_mul_ps (half, _mm512_permutex2var_ps (l, evenSamples, r)));
            _mm512_storeu_ps (odd + 2 * i, _mm512_mul_ps (half, _mm512_permutex2var_ps (l, oddSamples, r)));
        }

        return i;
    }

    #undef QRV_PUSH_AVX512
}

//==============================================================================
void QRVHalfBandStage::Ring::prepare (int historyFrames, int blockFrames)
{
    history = historyFrames;
    length = historyFrames + blockFrames + readAhead;
    samples.assign ((size_t) (2 * length), 0.0f);
    newest = history - 1;
}

int QRVHalfBandStage::Ring::_makeRoom (int numFrames) noexcept
{
    // The history moves to the front when the frames, and the run read beyond them, would pass
    // the end: history frames copied once per block rather than every frame written twice.
    if (newest + 1 + numFrames + readAhead > length)
    {
        std::memmove (samples.data(), samples.data() + 2 * (newest + 1 - history), sizeof (float) * (size_t) (2 * history));
        newest = history - 1;
    }

    return newest + 1;
}

int QRVHalfBandStage::Ring::pushBlock (const float* left, const float* right, int numFrames, Kernels kernels) noexcept
{
    const int first = _makeRoom (numFrames);
    const __m128 half = _mm_set1_ps (0.5f);
    float* frames = samples.data() + 2 * first;
    int i = kernels == Kernels::avx512 ? _pushFramesAvx512 (left, right, frames, numFrames) : 0;

    if (kernels != Kernels::sse2)
        i += _pushFramesAvx2 (left + i, right + i, frames + 2 * i, numFrames - i);

    for (; i + 4 <= numFrames; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i);
        const __m128 r = _mm_loadu_ps (right + i);
        _mm_storeu_ps (frames + 2 * i, _mm_mul_ps (half, _mm_unpacklo_ps (l, r)));
        _mm_storeu_ps (frames + 2 * i + 4, _mm_mul_ps (half, _mm_unpackhi_ps (l, r)));
    }

    for (; i < numFrames; ++i)
    {
        frames[2 * i] = 0.5f * left[i];
        frames[2 * i + 1] = 0.5f * right[i];
    }

    newest = first + numFrames - 1;
    return first;
}

int QRVHalfBandStage::Ring::pushSplit (Ring& even, Ring& odd, const float* left, const float* right, int numFrames, Kernels kernels) noexcept
{
    // The two histories move in step (same length, same pushes), so one pass fills both: each
    // input sample is read once.
    const int first = takeFrames (even, odd, numFrames);
    const __m128 half = _mm_set1_ps (0.5f);
    float* evenFrames = even.samples.data() + 2 * first;
    float* oddFrames = odd.samples.data() + 2 * first;
    int i = kernels == Kernels::avx512 ? _pushSplitAvx512 (left, right, evenFrames, oddFrames, numFrames) : 0;

    if (kernels != Kernels::sse2)
        i += _pushSplitAvx2 (left + 2 * i, right + 2 * i, evenFrames + 2 * i, oddFrames + 2 * i, numFrames - i);

    for (; i + 2 <= numFrames; i += 2)
    {
        // Samples 2i .. 2i + 3 of each channel: frames i and i + 1 of either history.
        const __m128 l = _mm_loadu_ps (left + 2 * i);
        const __m128 r = _mm_loadu_ps (right + 2 * i);
        const __m128 low = _mm_unpacklo_ps (l, r);   // L0 R0 L1 R1
        const __m128 high = _mm_unpackhi_ps (l, r);  // L2 R2 L3 R3
        _mm_storeu_ps (evenFrames + 2 * i, _mm_mul_ps (half, _mm_movelh_ps (low, high)));
        _mm_storeu_ps (oddFrames + 2 * i, _mm_mul_ps (half, _mm_movehl_ps (high, low)));
    }

    for (; i < numFrames; ++i)
    {
        evenFrames[2 * i] = 0.5f * left[2 * i];
        evenFrames[2 * i + 1] = 0.5f * right[2 * i];
        oddFrames[2 * i] = 0.5f * left[2 * i + 1];
        oddFrames[2 * i + 1] = 0.5f * right[2 * i + 1];
    }

    return first;
}

int QRVHalfBandStage::Ring::takeFrames (Ring& even, Ring& odd, int numFrames) noexcept
{
    const int first = even._makeRoom (numFrames);
    odd._makeRoom (numFrames);
    even.newest = odd.newest = first + numFrames - 1;
    return first;
}

void QRVHalfBandStage::Ring::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
    newest = history - 1;
}

//==============================================================================
void QRVHalfBandStage::prepare (const std::vector<double>& upSideTaps, const std::vector<double>& downSideTaps,
                                int maximumFrames, Kernels kernels)
{
    mUpTaps = (int) upSideTaps.size();
    mDownTaps = (int) downSideTaps.size();
    mUpCoefficients.resize ((size_t) mUpTaps);
    mDownCoefficients.resize ((size_t) mDownTaps);

    for (int p = 0; p < mUpTaps; ++p)
        mUpCoefficients[(size_t) p] = (float) (2.0 * upSideTaps[(size_t) (mUpTaps - 1 - p)]);

    for (int p = 0; p < mDownTaps; ++p)
        mDownCoefficients[(size_t) p] = (float) downSideTaps[(size_t) (mDownTaps - 1 - p)];

    // Ahead of a sub-block, the oldest age read (seven more for the eight-frame kernels) and
    // one more; after it, the whole run the blocked kernels read beyond its last frame.
    const int block = std::clamp (maximumFrames, 1, subBlockFrames);
    mSubBlockFrames = block;
    mUpHistory.prepare (2 * mUpTaps + 8, block);
    // The odd history needs only mDownTaps + 8 frames of history, but takes the even one's so
    // that both are filled in one pass.
    mEvenHistory.prepare (2 * mDownTaps + 8, block);
    mOddHistory.prepare (2 * mDownTaps + 8, block);
    mKernels = kernels;
}

void QRVHalfBandStage::reset() noexcept
{
    mUpHistory.clear();
    mEvenHistory.clear();
    mOddHistory.clear();
}

void QRVHalfBandStage::up (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    for (int done = 0; done < numFrames; done += mSubBlockFrames)
    {
        const int frames = std::min (numFrames - done, mSubBlockFrames);
        _upSubBlock (inLeft + done, inRight + done, outLeft + 2 * done, outRight + 2 * done, frames);
    }
}

void QRVHalfBandStage::down (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    for (int done = 0; done < numFrames; done += mSubBlockFrames)
    {
        const int frames = std::min (numFrames - done, mSubBlockFrames);
        _downSubBlock (inLeft + 2 * done, inRight + 2 * done, outLeft + done, outRight + done, frames);
    }
}

void QRVHalfBandStage::_upSubBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int position = mUpHistory.pushBlock (inLeft, inRight, numFrames, mKernels);

    if (mKernels == Kernels::avx512)
        _upAvx512 (position, outLeft, outRight, numFrames);
    else if (mKernels == Kernels::avx2)
        _upAvx2 (position, outLeft, outRight, numFrames);
    else
        _upSse2 (position, outLeft, outRight, numFrames);
}

void QRVHalfBandStage::_downSubBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int even = Ring::pushSplit (mEvenHistory, mOddHistory, inLeft, inRight, numFrames, mKernels);
    const int odd = even;

    if (mKernels == Kernels::avx512)
        _downAvx512 (even, odd, outLeft, outRight, numFrames);
    else if (mKernels == Kernels::avx2)
        _downAvx2 (even, odd, outLeft, outRight, numFrames);
    else
        _downSse2 (even, odd, outLeft, outRight, numFrames);
}

//==============================================================================
// Interpolator: out[2n] = sum_p 2 s_(M-p) (x[n - p] + x[n - (2M - 1) + p]), out[2n + 1] = x[n - M + 1].
// Decimator: out[m] = sum_p s_(M-p) (x[2m - 2p] + x[2m - 2 (2M - 1) + 2p]) + x[2m - 2M + 1] / 2.
// Both on halved samples, doubled at the end.
int QRVHalfBandStage::_upOne (int position, float* outLeft, float* outRight) noexcept
{
    const float* newest = mUpHistory.frameAt (position);
    float left = 0.0f, right = 0.0f;
    _foldedOne (newest, mUpCoefficients.data(), mUpTaps, 2 * mUpTaps - 1, left, right);

    const float* odd = newest - 2 * (mUpTaps - 1);
    outLeft[0] = _doubledScalar (left);
    outRight[0] = _doubledScalar (right);
    outLeft[1] = 2.0f * odd[0];
    outRight[1] = 2.0f * odd[1];
    return mUpHistory.next (position);
}

int QRVHalfBandStage::_downOne (int even, int odd, float* outLeft, float* outRight) noexcept
{
    float left = 0.0f, right = 0.0f;
    _foldedOne (mEvenHistory.frameAt (even), mDownCoefficients.data(), mDownTaps, 2 * mDownTaps - 1, left, right);

    const float* centre = mOddHistory.frameAt (odd) - 2 * mDownTaps;
    *outLeft = _doubledScalar (left + 0.5f * centre[0]);
    *outRight = _doubledScalar (right + 0.5f * centre[1]);
    return mEvenHistory.next (even);
}

void QRVHalfBandStage::_upSse2 (int position, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mUpTaps - 1;
    int n = 0;

    for (; n + 2 <= numFrames; n += 2)
    {
        const float* newest = mUpHistory.frameAt (mUpHistory.next (position));
        position = mUpHistory.next (position, 2);

        // Lanes: frame n left, right, frame n + 1 left, right.
        const __m128 even = _doubledSse2 (_foldedSse2 (newest, mUpCoefficients.data(), mUpTaps, span));
        const __m128 odd = _mm_loadu_ps (newest - 2 * mUpTaps);
        const __m128 oddDoubled = _mm_add_ps (odd, odd);

        const __m128 first = _mm_unpacklo_ps (even, oddDoubled);    // Le n, Lo n, Re n, Ro n
        const __m128 second = _mm_unpackhi_ps (even, oddDoubled);   // Le n+1, Lo n+1, Re n+1, Ro n+1
        _mm_storeu_ps (outLeft + 2 * n, _mm_movelh_ps (first, second));
        _mm_storeu_ps (outRight + 2 * n, _mm_movehl_ps (second, first));
    }

    if (n < numFrames)
        _upOne (position, outLeft + 2 * n, outRight + 2 * n);
}

void QRVHalfBandStage::_downSse2 (int even, int odd, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mDownTaps - 1;
    int m = 0;

    for (; m + 2 <= numFrames; m += 2)
    {
        const float* newestEven = mEvenHistory.frameAt (mEvenHistory.next (even));
        const float* newestOdd = mOddHistory.frameAt (mOddHistory.next (odd));
        even = mEvenHistory.next (even, 2);
        odd = mOddHistory.next (odd, 2);

        const __m128 centre = _mm_mul_ps (_mm_set1_ps (0.5f), _mm_loadu_ps (newestOdd - 2 * (mDownTaps + 1)));
        const __m128 pair = _doubledSse2 (_mm_add_ps (_foldedSse2 (newestEven, mDownCoefficients.data(), mDownTaps, span), centre));

        // Lanes L m, R m, L m+1, R m+1 become L m, L m+1, R m, R m+1.
        const __m128 byChannel = _mm_shuffle_ps (pair, pair, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (outLeft + m), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (outRight + m), byChannel);
    }

    if (m < numFrames)
        _downOne (even, odd, outLeft + m, outRight + m);
}

__attribute__ ((target ("avx2,fma")))
void QRVHalfBandStage::_upAvx2 (int position, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mUpTaps - 1;
    int n = 0;

    if (mUpTaps == blockedUpTaps)
    {
        for (; n + 4 * blockedRunsAvx2 <= numFrames; n += 4 * blockedRunsAvx2)
        {
            const float* newest = mUpHistory.frameAt (mUpHistory.next (position, 4 * blockedRunsAvx2 - 1));
            position = mUpHistory.next (position, 4 * blockedRunsAvx2);

            __m256 folded[blockedRunsAvx2];
            _foldedAvx2Blocks<blockedUpTaps, blockedRunsAvx2> (newest, mUpCoefficients.data(), folded);

            for (int b = 0; b < blockedRunsAvx2; ++b)
            {
                const int later = 4 * (blockedRunsAvx2 - 1 - b);
                const __m256 even = _doubledAvx2 (folded[b]);
                const __m256 odd = _mm256_loadu_ps (newest - 2 * (blockedUpTaps + 2 + later));
                const __m256 oddDoubled = _mm256_add_ps (odd, odd);
                const __m256d first = _mm256_castps_pd (_mm256_unpacklo_ps (even, oddDoubled));
                const __m256d second = _mm256_castps_pd (_mm256_unpackhi_ps (even, oddDoubled));
                _mm256_storeu_ps (outLeft + 2 * (n + 4 * b), _mm256_castpd_ps (_mm256_unpacklo_pd (first, second)));
                _mm256_storeu_ps (outRight + 2 * (n + 4 * b), _mm256_castpd_ps (_mm256_unpackhi_pd (first, second)));
            }
        }
    }

    // The last one to three frames are filtered as a whole run of four too, over history frames
    // beyond the newest (each lane reads only frames at or before its
    // own), so that every frame takes the arithmetic of this kernel and of the AVX-512 ones.
    for (; n < numFrames; n += 4)
    {
        const int valid = std::min (4, numFrames - n);
        const float* newest = mUpHistory.frameAt (mUpHistory.next (position, 3));
        position = mUpHistory.next (position, valid);

        // Lanes: frames n .. n + 3, left and right each.
        const __m256 even = _doubledAvx2 (_foldedAvx2 (newest, mUpCoefficients.data(), mUpTaps, span));
        const __m256 odd = _mm256_loadu_ps (newest - 2 * (mUpTaps + 2));
        const __m256 oddDoubled = _mm256_add_ps (odd, odd);

        // Per 128-bit half: (Le, Lo, Re, Ro) of the first and of the second frame.
        const __m256d first = _mm256_castps_pd (_mm256_unpacklo_ps (even, oddDoubled));
        const __m256d second = _mm256_castps_pd (_mm256_unpackhi_ps (even, oddDoubled));
        const __m256 left = _mm256_castpd_ps (_mm256_unpacklo_pd (first, second));
        const __m256 right = _mm256_castpd_ps (_mm256_unpackhi_pd (first, second));

        if (valid == 4)
        {
            _mm256_storeu_ps (outLeft + 2 * n, left);
            _mm256_storeu_ps (outRight + 2 * n, right);
        }
        else
        {
            _storeFirstAvx2 (outLeft + 2 * n, left, 2 * valid);
            _storeFirstAvx2 (outRight + 2 * n, right, 2 * valid);
        }
    }
}

__attribute__ ((target ("avx2,fma")))
void QRVHalfBandStage::_downAvx2 (int even, int odd, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mDownTaps - 1;
    const __m256i byChannel = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
    int m = 0;

    if (mDownTaps == blockedDownTaps)
    {
        for (; m + 4 * blockedRunsAvx2 <= numFrames; m += 4 * blockedRunsAvx2)
        {
            const float* newestEven = mEvenHistory.frameAt (mEvenHistory.next (even, 4 * blockedRunsAvx2 - 1));
            const float* newestOdd = mOddHistory.frameAt (mOddHistory.next (odd, 4 * blockedRunsAvx2 - 1));
            even = mEvenHistory.next (even, 4 * blockedRunsAvx2);
            odd = mOddHistory.next (odd, 4 * blockedRunsAvx2);

            __m256 folded[blockedRunsAvx2];
            _foldedAvx2Blocks<blockedDownTaps, blockedRunsAvx2> (newestEven, mDownCoefficients.data(), folded);

            for (int b = 0; b < blockedRunsAvx2; ++b)
            {
                const int later = 4 * (blockedRunsAvx2 - 1 - b);
                const __m256 centre = _mm256_loadu_ps (newestOdd - 2 * (blockedDownTaps + 3 + later));
                const __m256 sum = _mm256_fmadd_ps (_mm256_set1_ps (0.5f), centre, folded[b]);
                const __m256 split = _mm256_permutevar8x32_ps (_doubledAvx2 (sum), byChannel);
                _mm_storeu_ps (outLeft + m + 4 * b, _mm256_castps256_ps128 (split));
                _mm_storeu_ps (outRight + m + 4 * b, _mm256_extractf128_ps (split, 1));
            }
        }
    }

    // The last frames as a whole run of four, as in _upAvx2.
    for (; m < numFrames; m += 4)
    {
        const int valid = std::min (4, numFrames - m);
        const float* newestEven = mEvenHistory.frameAt (mEvenHistory.next (even, 3));
        const float* newestOdd = mOddHistory.frameAt (mOddHistory.next (odd, 3));
        even = mEvenHistory.next (even, valid);
        odd = mOddHistory.next (odd, valid);

        const __m256 centre = _mm256_loadu_ps (newestOdd - 2 * (mDownTaps + 3));
        const __m256 sum = _mm256_fmadd_ps (_mm256_set1_ps (0.5f), centre,
                                            _foldedAvx2 (newestEven, mDownCoefficients.data(), mDownTaps, span));

        // Lanes L m, R m, .. L m+3, R m+3 become L m .. L m+3, R m .. R m+3.
        const __m256 split = _mm256_permutevar8x32_ps (_doubledAvx2 (sum), byChannel);

        if (valid == 4)
        {
            _mm_storeu_ps (outLeft + m, _mm256_castps256_ps128 (split));
            _mm_storeu_ps (outRight + m, _mm256_extractf128_ps (split, 1));
        }
        else
        {
            alignas (32) float lanes[8];
            _mm256_store_ps (lanes, split);
            std::copy (lanes, lanes + valid, outLeft + m);
            std::copy (lanes + 4, lanes + 4 + valid, outRight + m);
        }
    }
}

//==============================================================================
// The eight-frame kernels. GCC 12 takes the undefined vectors that some AVX-512 intrinsics start
// from for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace
{
    #define QRV_AVX512 __attribute__ ((target ("avx2,fma,avx512f,avx512dq,avx512vl")))

    /** A half-size result limited to +-FLT_MAX / 2: what _doubledAvx512 doubles. */
    QRV_AVX512
    inline __m512 _limitedAvx512 (__m512 half) noexcept
    {
        return _mm512_max_ps (_mm512_min_ps (half, _mm512_set1_ps (halfLimit)), _mm512_set1_ps (-halfLimit));
    }

    QRV_AVX512
    inline __m512 _doubledAvx512 (__m512 half) noexcept
    {
        const __m512 limited = _limitedAvx512 (half);
        return _mm512_add_ps (limited, limited);
    }

    /** The same for the eight newest frames, each lane as _foldedAvx2 makes it. */
    QRV_AVX512
    inline __m512 _foldedAvx512 (const float* newest, const float* coefficients, int numTaps, int span) noexcept
    {
        __m512 sums[4] { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
        int p = 0;

        for (; p + 4 <= numTaps; p += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                const __m512 near = _mm512_loadu_ps (newest - 2 * (p + k + 7));
                const __m512 far = _mm512_loadu_ps (newest - 2 * (span - p - k + 7));
                sums[k] = _mm512_fmadd_ps (_mm512_set1_ps (coefficients[p + k]), _mm512_add_ps (near, far), sums[k]);
            }
        }

        for (; p < numTaps; ++p)
        {
            const __m512 near = _mm512_loadu_ps (newest - 2 * (p + 7));
            const __m512 far = _mm512_loadu_ps (newest - 2 * (span - p + 7));
            sums[0] = _mm512_fmadd_ps (_mm512_set1_ps (coefficients[p]), _mm512_add_ps (near, far), sums[0]);
        }

        return _mm512_add_ps (_mm512_add_ps (sums[0], sums[1]), _mm512_add_ps (sums[2], sums[3]));
    }

    /** Partial sum K of every run of _foldedAvx512Blocks: the taps p = K, K + 4, .. in turn
        (for K = 0 the last taps beyond the whole groups of four as well, which the blocked tap
        counts keep in step). Tap K + 4 i of the run b back reads its near frames at the vector
        i + 2 b back of those below and its far frames likewise: each frame vector is loaded
        once for every tap and run that reads it. */
    template <int NumTaps, int Blocks, int K>
    QRV_AVX512 __attribute__ ((always_inline))
    inline void _partialSumAvx512 (const float* newest, const float* coefficients, __m512 (*sums)[4]) noexcept
    {
        static_assert (NumTaps % 4 <= 1, "the last taps must follow the first partial sum's own");
        constexpr int span = 2 * NumTaps - 1;
        constexpr int count = K == 0 ? (NumTaps - 1) / 4 + 1 : (NumTaps / 4 * 4 - K + 3) / 4;
        constexpr int width = count + 2 * (Blocks - 1);
        __m512 near[width], far[width];

        #pragma GCC unroll 32
        for (int j = 0; j < width; ++j)
        {
            near[j] = _mm512_loadu_ps (newest - 2 * (K + 7 + 4 * j));
            far[j] = _mm512_loadu_ps (newest - 2 * (span - K + 7 - 4 * (count - 1) + 4 * j));
        }

        #pragma GCC unroll 16
        for (int i = 0; i < count; ++i)
        {
            const __m512 c = _mm512_set1_ps (coefficients[K + 4 * i]);

            #pragma GCC unroll 8
            for (int b = 0; b < Blocks; ++b)
            {
                const int back = 2 * (Blocks - 1 - b);
                sums[b][K] = _mm512_fmadd_ps (c, _mm512_add_ps (near[i + back], far[back - i + count - 1]), sums[b][K]);
            }
        }
    }

    /** _foldedAvx512 for Blocks consecutive runs of eight frames at once, for a tap count known
        here: results[b] is what _foldedAvx512 gives for the run whose newest frame lies 8 (Blocks
        - 1 - b) frames before `newest`, with the same operations in the same order in every lane.
        The runs read overlapping frames; made one partial sum at a time, each frame vector is
        loaded once for all of them rather than once per run, which takes the loads (not the
        arithmetic) off the critical resource. */
    template <int NumTaps, int Blocks>
    QRV_AVX512
    inline void _foldedAvx512Blocks (const float* newest, const float* coefficients, __m512* results) noexcept
    {
        __m512 sums[Blocks][4];

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
            for (int k = 0; k < 4; ++k)
                sums[b][k] = _mm512_setzero_ps();

        _partialSumAvx512<NumTaps, Blocks, 0> (newest, coefficients, sums);
        _partialSumAvx512<NumTaps, Blocks, 1> (newest, coefficients, sums);
        _partialSumAvx512<NumTaps, Blocks, 2> (newest, coefficients, sums);
        _partialSumAvx512<NumTaps, Blocks, 3> (newest, coefficients, sums);

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
            results[b] = _mm512_add_ps (_mm512_add_ps (sums[b][0], sums[b][1]), _mm512_add_ps (sums[b][2], sums[b][3]));
    }
}

/** The interpolator over runs of 8 x Blocks frames, for a tap count known at compile time. A last
    run of fewer frames is filtered whole as well, over history frames beyond the newest (each
    lane reads only frames at or before its own), and only its own frames are
    stored. Returns the frames done. */
template <int NumTaps, int Blocks>
QRV_AVX512
int QRVHalfBandStage::_upAvx512Blocks (int& position, float* outLeft, float* outRight, int numFrames) noexcept
{
    constexpr int frames = 8 * Blocks;
    const __m512i leftLanes = _mm512_setr_epi32 (0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30);
    const __m512i rightLanes = _mm512_setr_epi32 (1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31);
    int n = 0;

    for (; n < numFrames; n += frames)
    {
        const int valid = std::min (frames, numFrames - n);
        const float* newest = mUpHistory.frameAt (mUpHistory.next (position, frames - 1));
        position = mUpHistory.next (position, valid);

        __m512 folded[Blocks];
        _foldedAvx512Blocks<NumTaps, Blocks> (newest, mUpCoefficients.data(), folded);

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
        {
            const __m512 even = _doubledAvx512 (folded[b]);
            const __m512 odd = _mm512_loadu_ps (newest - 2 * (NumTaps + 6 + 8 * (Blocks - 1 - b)));
            const __m512 oddDoubled = _mm512_add_ps (odd, odd);
            const __m512 left = _mm512_permutex2var_ps (even, leftLanes, oddDoubled);
            const __m512 right = _mm512_permutex2var_ps (even, rightLanes, oddDoubled);
            float* leftOut = outLeft + 2 * (n + 8 * b);
            float* rightOut = outRight + 2 * (n + 8 * b);

            if (valid == frames)
            {
                _mm512_storeu_ps (leftOut, left);
                _mm512_storeu_ps (rightOut, right);
            }
            else
            {
                const int own = std::clamp (valid - 8 * b, 0, 8);
                const auto mask = (__mmask16) ((1u << (2 * own)) - 1u);
                _mm512_mask_storeu_ps (leftOut, mask, left);
                _mm512_mask_storeu_ps (rightOut, mask, right);
            }
        }
    }

    return numFrames;
}

/** _upAvx512Blocks with its outputs stored as down would store them: the interpolator's even
    outputs, doubled, would be halved into the even history, so their limited half-size sums go
    there; its odd ones, the history's delayed halves doubled, would be halved into the odd
    history, so those halves go there. Doubling and halving are exact (a power of two, within
    +-FLT_MAX), so the histories hold what up and then down would have put in them, without the
    permutes, the high-rate buffer and the split. Frame n of the run goes to position first + n
    of both histories. */
template <int NumTaps, int Blocks>
QRV_AVX512
void QRVHalfBandStage::_upAvx512BlocksIntoHistories (int position, int first, int numFrames) noexcept
{
    constexpr int frames = 8 * Blocks;
    float* evenFrames = mEvenHistory.samples.data() + 2 * first;
    float* oddFrames = mOddHistory.samples.data() + 2 * first;

    for (int n = 0; n < numFrames; n += frames)
    {
        const int valid = std::min (frames, numFrames - n);
        const float* newest = mUpHistory.frameAt (mUpHistory.next (position, frames - 1));
        position = mUpHistory.next (position, valid);

        __m512 folded[Blocks];
        _foldedAvx512Blocks<NumTaps, Blocks> (newest, mUpCoefficients.data(), folded);

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
        {
            const __m512 odd = _mm512_loadu_ps (newest - 2 * (NumTaps + 6 + 8 * (Blocks - 1 - b)));
            const int own = std::clamp (valid - 8 * b, 0, 8);
            const auto mask = (__mmask16) ((1u << (2 * own)) - 1u);
            _mm512_mask_storeu_ps (evenFrames + 2 * (n + 8 * b), mask, _limitedAvx512 (folded[b]));
            _mm512_mask_storeu_ps (oddFrames + 2 * (n + 8 * b), mask, odd);
        }
    }
}

/** The decimator over runs of 8 x Blocks frames, the last one filtered whole, as _upAvx512Blocks. */
template <int NumTaps, int Blocks>
QRV_AVX512
int QRVHalfBandStage::_downAvx512Blocks (int& even, int& odd, float* outLeft, float* outRight, int numFrames) noexcept
{
    constexpr int frames = 8 * Blocks;
    const __m512i byChannel = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    int m = 0;

    for (; m < numFrames; m += frames)
    {
        const int valid = std::min (frames, numFrames - m);
        const float* newestEven = mEvenHistory.frameAt (mEvenHistory.next (even, frames - 1));
        const float* newestOdd = mOddHistory.frameAt (mOddHistory.next (odd, frames - 1));
        even = mEvenHistory.next (even, valid);
        odd = mOddHistory.next (odd, valid);

        __m512 folded[Blocks];
        _foldedAvx512Blocks<NumTaps, Blocks> (newestEven, mDownCoefficients.data(), folded);

        #pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
        {
            const __m512 centre = _mm512_loadu_ps (newestOdd - 2 * (NumTaps + 7 + 8 * (Blocks - 1 - b)));
            const __m512 sum = _mm512_fmadd_ps (_mm512_set1_ps (0.5f), centre, folded[b]);
            const __m512 split = _mm512_permutexvar_ps (byChannel, _doubledAvx512 (sum));
            const __m256 left = _mm512_castps512_ps256 (split);
            const __m256 right = _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (split), 1));

            if (valid == frames)
            {
                _mm256_storeu_ps (outLeft + m + 8 * b, left);
                _mm256_storeu_ps (outRight + m + 8 * b, right);
            }
            else
            {
                const auto mask = (__mmask8) ((1u << std::clamp (valid - 8 * b, 0, 8)) - 1u);
                _mm256_mask_storeu_ps (outLeft + m + 8 * b, mask, left);
                _mm256_mask_storeu_ps (outRight + m + 8 * b, mask, right);
            }
        }
    }

    return numFrames;
}

QRV_AVX512
void QRVHalfBandStage::_upAvx512 (int position, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mUpTaps - 1;
    const __m512i leftLanes = _mm512_setr_epi32 (0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30);
    const __m512i rightLanes = _mm512_setr_epi32 (1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31);
    int n = 0;

    if (mUpTaps == blockedUpTaps)
        n = _upAvx512Blocks<blockedUpTaps, blockedRuns> (position, outLeft, outRight, numFrames);

    for (; n + 8 <= numFrames; n += 8)
    {
        const float* newest = mUpHistory.frameAt (mUpHistory.next (position, 7));
        position = mUpHistory.next (position, 8);

        // Lanes: frames n .. n + 7, left and right each.
        const __m512 even = _doubledAvx512 (_foldedAvx512 (newest, mUpCoefficients.data(), mUpTaps, span));
        const __m512 odd = _mm512_loadu_ps (newest - 2 * (mUpTaps + 6));
        const __m512 oddDoubled = _mm512_add_ps (odd, odd);

        _mm512_storeu_ps (outLeft + 2 * n, _mm512_permutex2var_ps (even, leftLanes, oddDoubled));
        _mm512_storeu_ps (outRight + 2 * n, _mm512_permutex2var_ps (even, rightLanes, oddDoubled));
    }

    if (n < numFrames)
        _upAvx2 (position, outLeft + 2 * n, outRight + 2 * n, numFrames - n);
}

QRV_AVX512
void QRVHalfBandStage::_downAvx512 (int even, int odd, float* outLeft, float* outRight, int numFrames) noexcept
{
    const int span = 2 * mDownTaps - 1;
    const __m512i byChannel = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    int m = 0;

    if (mDownTaps == blockedDownTaps)
        m = _downAvx512Blocks<blockedDownTaps, blockedRuns> (even, odd, outLeft, outRight, numFrames);

    for (; m + 8 <= numFrames; m += 8)
    {
        const float* newestEven = mEvenHistory.frameAt (mEvenHistory.next (even, 7));
        const float* newestOdd = mOddHistory.frameAt (mOddHistory.next (odd, 7));
        even = mEvenHistory.next (even, 8);
        odd = mOddHistory.next (odd, 8);

        const __m512 centre = _mm512_loadu_ps (newestOdd - 2 * (mDownTaps + 7));
        const __m512 sum = _mm512_fmadd_ps (_mm512_set1_ps (0.5f), centre,
                                            _foldedAvx512 (newestEven, mDownCoefficients.data(), mDownTaps, span));

        // Lanes L m, R m, .. L m+7, R m+7 become L m .. L m+7, R m .. R m+7.
        const __m512 split = _mm512_permutexvar_ps (byChannel, _doubledAvx512 (sum));
        _mm256_storeu_ps (outLeft + m, _mm512_castps512_ps256 (split));
        _mm256_storeu_ps (outRight + m, _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (split), 1)));
    }

    if (m < numFrames)
        _downAvx2 (even, odd, outLeft + m, outRight + m, numFrames - m);
}

// The round trip comes after the kernels it runs: their AVX-512 target must be seen where they
// are instantiated.
bool QRVHalfBandStage::canRoundTrip() const noexcept
{
    return mKernels == Kernels::avx512 && mUpTaps == blockedUpTaps && mDownTaps == blockedDownTaps;
}

void QRVHalfBandStage::roundTrip (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept
{
    // Each sub-block is pushed whole before anything of it is written: input and output may be
    // the same channels.
    for (int done = 0; done < numFrames; done += mSubBlockFrames)
    {
        const int frames = std::min (numFrames - done, mSubBlockFrames);
        const int position = mUpHistory.pushBlock (inLeft + done, inRight + done, frames, mKernels);
        const int first = Ring::takeFrames (mEvenHistory, mOddHistory, frames);

        _upAvx512BlocksIntoHistories<blockedUpTaps, blockedRuns> (position, first, frames);
        _downAvx512 (first, first, outLeft + done, outRight + done, frames);
    }
}

#undef QRV_AVX512

#pragma GCC diagnostic pop
