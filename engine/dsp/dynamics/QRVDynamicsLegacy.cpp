#include "engine/dsp/dynamics/QRVDynamicsLegacy.h"

#include "engine/dsp/dynamics/QRVDecibelMath.h"

#include <algorithm>
#include <cmath>

float QRVDynamicsLegacy::_levelDecibels (float envelope) noexcept
{
    return envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), silenceDecibels) : silenceDecibels;
}

float QRVDynamicsLegacy::_gainFor (float levelDecibels) const noexcept
{
    return std::pow (10.0f, (calcCurve (levelDecibels) - levelDecibels) / 20.0f);
}

void QRVDynamicsLegacy::processSample (float& left, float& right) noexcept
{
    mLeftLevel = _levelDecibels (mLeftFollower.processSampleAbs (left));
    mRightLevel = _levelDecibels (mRightFollower.processSampleAbs (right));

    if (mLinked)
    {
        mLeftGain = mRightGain = _gainFor (std::max (mLeftLevel, mRightLevel));
    }
    else
    {
        mLeftGain = _gainFor (mLeftLevel);
        mRightGain = _gainFor (mRightLevel);
    }

    left *= mLeftGain;
    right *= mRightGain;
}

void QRVDynamicsLegacy::processBlock (float* left, float* right, int numSamples) noexcept
{
    alignas (16) float leftGains[chunkSize], rightGains[chunkSize];
    const float unity = _unityEnvelope();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        QRVPeakFollower::processPairAbs (mLeftFollower, mRightFollower, l, r, leftGains, rightGains, count);

        // The last sample's levels, as processSample leaves them.
        mLeftLevel = _levelDecibels (leftGains[count - 1]);
        mRightLevel = _levelDecibels (rightGains[count - 1]);

        if (mLinked)
            for (int i = 0; i < count; ++i)
                leftGains[i] = rightGains[i] = std::max (leftGains[i], rightGains[i]);

        // Most blocks stay below the knee: their gains are all exactly 1, as 10^(0 / 20) is.
        float loudest = 0.0f;
        for (int i = 0; i < count; ++i)
            loudest = std::max (loudest, std::max (leftGains[i], rightGains[i]));

        if (loudest < unity)
        {
            mLeftGain = mRightGain = 1.0f;
            continue;
        }

        for (int i = count; i < ((count + 3) & ~3); ++i)
            leftGains[i] = rightGains[i] = 0.0f;

        _gainsForEnvelopes (leftGains, count);
        if (mLinked)
            std::copy (leftGains, leftGains + count, rightGains);
        else
            _gainsForEnvelopes (rightGains, count);

        for (int i = 0; i < count; ++i)
        {
            l[i] *= leftGains[i];
            r[i] *= rightGains[i];
        }

        mLeftGain = leftGains[count - 1];
        mRightGain = rightGains[count - 1];
    }
}

float QRVDynamicsLegacy::_unityEnvelope() const noexcept
{
    // Compress above and limit above leave every level below the knee (or, without a knee, at
    // or below the threshold) as it is. The bound is taken a little low, so that rounding in
    // the level can never put a level just inside the knee on the unity side.
    if (mCurveType != compressAbove && mCurveType != limitAbove)
        return 0.0f;

    const float bound = mKneeWidth > 0.0f ? std::min (mKneeLow, mKneeHigh) : std::min (mThreshold, mKneeHigh);
    return std::pow (10.0f, bound / 20.0f) * 0.999f;
}

void QRVDynamicsLegacy::_gainsForEnvelopes (float* envelopes, int numSamples) const noexcept
{
    if (mCurveType != compressAbove && mCurveType != limitAbove)
    {
        for (int i = 0; i < numSamples; ++i)
            envelopes[i] = _gainFor (_levelDecibels (envelopes[i]));
        return;
    }

    // calcCurve's two types, lane by lane.
    const __m128 threshold = _mm_set1_ps (mThreshold);
    const __m128 width = _mm_set1_ps (mKneeWidth);
    const __m128 low = _mm_set1_ps (mKneeLow);
    const __m128 high = _mm_set1_ps (mKneeHigh);
    const __m128 kneeScale = _mm_set1_ps (mKneeWidth > 0.0f ? mKneeFactor / (4.0f * mKneeWidth) : 0.0f);
    const __m128 hasKnee = mKneeWidth > 0.0f ? _mm_castsi128_ps (_mm_set1_epi32 (-1)) : _mm_setzero_ps();
    const __m128 ratio = _mm_set1_ps (mRatio);
    const bool limits = mCurveType == limitAbove;

    for (int i = 0; i < numSamples; i += 4)
    {
        const __m128 x = QRVDecibelMath::decibelsOf (_mm_load_ps (envelopes + i), silenceDecibels);
        const __m128 offset = _mm_add_ps (_mm_sub_ps (x, threshold), width);
        const __m128 inKnee = _mm_and_ps (hasKnee, _mm_and_ps (_mm_cmple_ps (low, x), _mm_cmple_ps (x, high)));
        const __m128 knee = _mm_add_ps (x, _mm_mul_ps (kneeScale, _mm_mul_ps (offset, offset)));
        const __m128 above = limits ? threshold : _mm_add_ps (threshold, _mm_div_ps (_mm_sub_ps (x, threshold), ratio));
        const __m128 isAbove = _mm_cmpgt_ps (x, high);
        const __m128 outside = _mm_or_ps (_mm_and_ps (isAbove, above), _mm_andnot_ps (isAbove, x));
        const __m128 curve = _mm_or_ps (_mm_and_ps (inKnee, knee), _mm_andnot_ps (inKnee, outside));
        _mm_store_ps (envelopes + i, QRVDecibelMath::gainOf (_mm_sub_ps (curve, x)));
    }
}

float QRVDynamicsLegacy::calcCurve (float x) const noexcept
{
    const float T = mThreshold;
    const float R = mRatio;
    const float W = mKneeWidth;
    const float k = mKneeFactor;
    const bool inKnee = W > 0.0f && mKneeLow <= x && x <= mKneeHigh;

    auto square = [] (float v) { return v * v; };

    switch (mCurveType)
    {
        case compressAbove:
            if (inKnee) return x + k * square (x - T + W) / (4.0f * W);
            return x > mKneeHigh ? T + (x - T) / R : x;

        case limitAbove:
            if (inKnee) return x + k * square (x - T + W) / (4.0f * W);
            return x > mKneeHigh ? T : x;

        case boostBelow:
        {
            const float y = inKnee ? x - k * square (x - T - W) / (4.0f * W)
                                   : (x < mKneeLow ? T + (x - T) / R : x);
            return std::min (y, x + mRange);
        }

        case expandBelow:
            if (inKnee) return x + k * square (x - T - W) / ((4.0f / R) * W);
            return x < T ? T + (x - T) * R : x;

        case boostAbove:
        {
            const float y = inKnee ? x - k * square (x - T + W) / ((4.0f / R) * W)
                                   : (x > T ? T + (x - T) * R : x);
            return std::min (y, x + mRange);
        }

        default:
            return 0.0f;
    }
}
