#include "engine/dsp/dynamics/QRVPeakFollower.h"

#include "engine/dsp/QRVDSPHelpers.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

void QRVPeakFollower::prepare (float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mEnvelope = mResetValue;
    mHold = mResetValue;
}

void QRVPeakFollower::setRiseTime (float seconds) noexcept
{
    _setCoefficient (seconds, mRiseSamples, mRiseCoefficient);
}

void QRVPeakFollower::setFallTime (float seconds) noexcept
{
    _setCoefficient (seconds, mFallSamples, mFallCoefficient);
}

void QRVPeakFollower::_setCoefficient (float seconds, float& storedSamples, float& coefficient) const noexcept
{
    const float samples = seconds * mSampleRate;

    if (samples == storedSamples)
        return;

    storedSamples = samples;
    // Written so that a time that is not a number gives 0 as well.
    coefficient = samples > 0.0f ? std::exp (mDecayExponent / samples) : 0.0f;
}

float QRVPeakFollower::processSampleAbs (float sample) noexcept
{
    const float x = std::isfinite (sample) ? std::abs (sample) : 0.0f;

    switch (mMode)
    {
        case 0:
        case 1:
        {
            const float q = x > mEnvelope ? mRiseCoefficient : mFallCoefficient;
            mEnvelope = (mEnvelope - x) * q + x;
            break;
        }

        case 2:
            mHold = QRVDSPHelpers::flushTowardsZero (std::max (mHold * mFallCoefficient, x));
            mEnvelope = mRiseCoefficient * mEnvelope + (1.0f - mRiseCoefficient) * mHold;
            break;

        case 3:
            mHold = QRVDSPHelpers::flushTowardsZero (
                std::max (mFallCoefficient * mHold + (1.0f - mFallCoefficient) * x, x));
            mEnvelope = mRiseCoefficient * mEnvelope + (1.0f - mRiseCoefficient) * mHold;
            break;

        default:
            break;
    }

    mEnvelope = QRVDSPHelpers::flushTowardsZero (mEnvelope);
    return mEnvelope;
}

void QRVPeakFollower::processBlockAbs (const float* samples, float* envelopes, int numSamples) noexcept
{
    if (mMode != 0 && mMode != 1)
    {
        for (int i = 0; i < numSamples; ++i)
            envelopes[i] = processSampleAbs (samples[i]);
        return;
    }

    // The one-pole follower of processSampleAbs, its state kept in a register.
    float envelope = mEnvelope;

    for (int i = 0; i < numSamples; ++i)
        envelopes[i] = envelope = _onePoleStep (envelope, samples[i], mRiseCoefficient, mFallCoefficient);

    mEnvelope = envelope;
}

float QRVPeakFollower::_onePoleStep (float envelope, float sample, float rise, float fall) noexcept
{
    const float x = std::isfinite (sample) ? std::abs (sample) : 0.0f;
    const float q = x > envelope ? rise : fall;
    return QRVDSPHelpers::flushTowardsZero ((envelope - x) * q + x);
}

namespace
{
    /** Lanes moved up by Lanes places (lane i takes lane i - Lanes), the lanes left free taken
        from fill. */
    template <int Lanes>
    inline __m128 _shiftedUp (__m128 v, __m128 fill) noexcept
    {
        const __m128 shifted = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4 * Lanes));
        const __m128 low = _mm_castsi128_ps (Lanes == 1 ? _mm_setr_epi32 (-1, 0, 0, 0) : _mm_setr_epi32 (-1, -1, 0, 0));
        return _mm_or_ps (_mm_and_ps (low, fill), _mm_andnot_ps (low, shifted));
    }

    /** Envelopes below this may be pulled towards zero (twice flushTowardsZero's ramp top, so
        that no envelope the steps one by one would flush is taken past it). */
    constexpr float scanFloor = 3.2e-5f;

    /** Four one-pole steps from the envelope in start's every lane over four finite absolute
        inputs at once: each
        step is the affine map env -> q env + (1 - q) x, four of them composed in two rounds
        of a scan. A step's coefficient depends on whether its input lies above the envelope
        before it; the choice is guessed from e, checked against the envelopes it gives and
        taken again once. Returns false (envelopes then unusable) when the choice did not settle
        or an envelope came near the flushing range; the caller steps one by one then. */
    inline bool _scanFour (__m128 x, __m128 start, __m128 rise, __m128 fall, __m128& envelopes) noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();
        __m128 above = _mm_cmpgt_ps (x, start);

        for (int round = 0; round < 2; ++round)
        {
            const __m128 q = _mm_or_ps (_mm_and_ps (above, rise), _mm_andnot_ps (above, fall));
            __m128 a = q;
            __m128 b = _mm_mul_ps (_mm_sub_ps (one, q), x);
            b = _mm_add_ps (_mm_mul_ps (a, _shiftedUp<1> (b, zero)), b);
            a = _mm_mul_ps (a, _shiftedUp<1> (a, one));
            b = _mm_add_ps (_mm_mul_ps (a, _shiftedUp<2> (b, zero)), b);
            a = _mm_mul_ps (a, _shiftedUp<2> (a, one));
            envelopes = _mm_add_ps (_mm_mul_ps (a, start), b);

            const __m128 settled = _mm_cmpgt_ps (x, _shiftedUp<1> (envelopes, start));
            if (_mm_movemask_ps (_mm_xor_ps (settled, above)) == 0)
                return _mm_movemask_ps (_mm_cmple_ps (envelopes, _mm_set1_ps (scanFloor))) == 0;

            above = settled;
        }

        return false;
    }

    #define QRV_AVX2 __attribute__ ((target ("avx2")))

    /** _shiftedUp in each 128-bit half: left's four steps in the low half, right's in the high. */
    template <int Lanes>
    QRV_AVX2 inline __m256 _shiftedUpAvx2 (__m256 v, __m256 fill) noexcept
    {
        const __m256 shifted = _mm256_castsi256_ps (_mm256_slli_si256 (_mm256_castps_si256 (v), 4 * Lanes));
        const __m256 low = _mm256_castsi256_ps (Lanes == 1 ? _mm256_setr_epi32 (-1, 0, 0, 0, -1, 0, 0, 0)
                                                           : _mm256_setr_epi32 (-1, -1, 0, 0, -1, -1, 0, 0));
        return _mm256_blendv_ps (shifted, fill, low);
    }

    /** _scanFour for both channels in one vector (first in the low half, second in the high),
        the same arithmetic lane by lane; false unless both settle. */
    QRV_AVX2 inline bool _scanFourPair (__m256 x, __m256 start, __m256 rise, __m256 fall, __m256& envelopes) noexcept
    {
        const __m256 one = _mm256_set1_ps (1.0f), zero = _mm256_setzero_ps();
        __m256 above = _mm256_cmp_ps (x, start, _CMP_GT_OQ);

        for (int round = 0; round < 2; ++round)
        {
            const __m256 q = _mm256_blendv_ps (fall, rise, above);
            __m256 a = q;
            __m256 b = _mm256_mul_ps (_mm256_sub_ps (one, q), x);
            b = _mm256_add_ps (_mm256_mul_ps (a, _shiftedUpAvx2<1> (b, zero)), b);
            a = _mm256_mul_ps (a, _shiftedUpAvx2<1> (a, one));
            b = _mm256_add_ps (_mm256_mul_ps (a, _shiftedUpAvx2<2> (b, zero)), b);
            a = _mm256_mul_ps (a, _shiftedUpAvx2<2> (a, one));
            envelopes = _mm256_add_ps (_mm256_mul_ps (a, start), b);

            const __m256 settled = _mm256_cmp_ps (x, _shiftedUpAvx2<1> (envelopes, start), _CMP_GT_OQ);
            if (_mm256_movemask_ps (_mm256_xor_ps (settled, above)) == 0)
                return _mm256_movemask_ps (_mm256_cmp_ps (envelopes, _mm256_set1_ps (scanFloor), _CMP_LE_OQ)) == 0;

            above = settled;
        }

        return false;
    }

    /** |x| where x is finite, else 0, lane by lane. */
    inline __m128 _finiteAbs (const float* samples) noexcept
    {
        const __m128 magnitude = _mm_and_ps (_mm_loadu_ps (samples), _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
        return _mm_and_ps (magnitude, _mm_cmple_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::max())));
    }
}

void QRVPeakFollower::processPairAbs (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                      const float* secondSamples, float* firstEnvelopes, float* secondEnvelopes,
                                      int numSamples) noexcept
{
    const bool onePole = (first.mMode == 0 || first.mMode == 1) && (second.mMode == 0 || second.mMode == 1);

    if (! onePole)
    {
        first.processBlockAbs (firstSamples, firstEnvelopes, numSamples);
        second.processBlockAbs (secondSamples, secondEnvelopes, numSamples);
        return;
    }

    float a = first.mEnvelope, b = second.mEnvelope;
    const __m128 firstRise = _mm_set1_ps (first.mRiseCoefficient), firstFall = _mm_set1_ps (first.mFallCoefficient);
    const __m128 secondRise = _mm_set1_ps (second.mRiseCoefficient), secondFall = _mm_set1_ps (second.mFallCoefficient);
    int i = 0;

    if (QRVSimdSupport::useAvx2AndFma())
    {
        _pairAvx2 (first, second, firstSamples, secondSamples, firstEnvelopes, secondEnvelopes, numSamples);
        return;
    }

    // Four steps of each channel at a time; the two channels' scans overlap. The envelopes stay
    // in every lane of a vector from one four to the next, so that the chain from one to the
    // next is a multiply, an add and a shuffle.
    __m128 firstStart = _mm_set1_ps (a), secondStart = _mm_set1_ps (b);

    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 envelopes;

        if (a > scanFloor && _scanFour (_finiteAbs (firstSamples + i), firstStart, firstRise, firstFall, envelopes))
        {
            _mm_storeu_ps (firstEnvelopes + i, envelopes);
            firstStart = _mm_shuffle_ps (envelopes, envelopes, _MM_SHUFFLE (3, 3, 3, 3));
            a = _mm_cvtss_f32 (firstStart);
        }
        else
        {
            for (int k = i; k < i + 4; ++k)
                firstEnvelopes[k] = a = _onePoleStep (a, firstSamples[k], first.mRiseCoefficient, first.mFallCoefficient);
            firstStart = _mm_set1_ps (a);
        }

        if (b > scanFloor && _scanFour (_finiteAbs (secondSamples + i), secondStart, secondRise, secondFall, envelopes))
        {
            _mm_storeu_ps (secondEnvelopes + i, envelopes);
            secondStart = _mm_shuffle_ps (envelopes, envelopes, _MM_SHUFFLE (3, 3, 3, 3));
            b = _mm_cvtss_f32 (secondStart);
        }
        else
        {
            for (int k = i; k < i + 4; ++k)
                secondEnvelopes[k] = b = _onePoleStep (b, secondSamples[k], second.mRiseCoefficient, second.mFallCoefficient);
            secondStart = _mm_set1_ps (b);
        }
    }

    for (; i < numSamples; ++i)
    {
        firstEnvelopes[i] = a = _onePoleStep (a, firstSamples[i], first.mRiseCoefficient, first.mFallCoefficient);
        secondEnvelopes[i] = b = _onePoleStep (b, secondSamples[i], second.mRiseCoefficient, second.mFallCoefficient);
    }

    first.mEnvelope = a;
    second.mEnvelope = b;
}

QRV_AVX2
void QRVPeakFollower::_pairAvx2 (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                 const float* secondSamples, float* firstEnvelopes, float* secondEnvelopes,
                                 int numSamples) noexcept
{
    float a = first.mEnvelope, b = second.mEnvelope;
    const __m256 rise = _mm256_setr_m128 (_mm_set1_ps (first.mRiseCoefficient), _mm_set1_ps (second.mRiseCoefficient));
    const __m256 fall = _mm256_setr_m128 (_mm_set1_ps (first.mFallCoefficient), _mm_set1_ps (second.mFallCoefficient));
    __m256 start = _mm256_setr_m128 (_mm_set1_ps (a), _mm_set1_ps (b));
    int i = 0;

    // Four steps of both channels in one vector; the envelopes stay in their halves' every lane.
    for (; i + 4 <= numSamples; i += 4)
    {
        __m256 envelopes;
        const __m256 x = _mm256_setr_m128 (_finiteAbs (firstSamples + i), _finiteAbs (secondSamples + i));

        if (a > scanFloor && b > scanFloor && _scanFourPair (x, start, rise, fall, envelopes))
        {
            _mm_storeu_ps (firstEnvelopes + i, _mm256_castps256_ps128 (envelopes));
            _mm_storeu_ps (secondEnvelopes + i, _mm256_extractf128_ps (envelopes, 1));
            start = _mm256_permute_ps (envelopes, _MM_SHUFFLE (3, 3, 3, 3));
            a = _mm256_cvtss_f32 (start);
            b = _mm_cvtss_f32 (_mm256_extractf128_ps (start, 1));
        }
        else
        {
            for (int k = i; k < i + 4; ++k)
            {
                firstEnvelopes[k] = a = _onePoleStep (a, firstSamples[k], first.mRiseCoefficient, first.mFallCoefficient);
                secondEnvelopes[k] = b = _onePoleStep (b, secondSamples[k], second.mRiseCoefficient, second.mFallCoefficient);
            }
            start = _mm256_setr_m128 (_mm_set1_ps (a), _mm_set1_ps (b));
        }
    }

    for (; i < numSamples; ++i)
    {
        firstEnvelopes[i] = a = _onePoleStep (a, firstSamples[i], first.mRiseCoefficient, first.mFallCoefficient);
        secondEnvelopes[i] = b = _onePoleStep (b, secondSamples[i], second.mRiseCoefficient, second.mFallCoefficient);
    }

    first.mEnvelope = a;
    second.mEnvelope = b;
}

#undef QRV_AVX2
