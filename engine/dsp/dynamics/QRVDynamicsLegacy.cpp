/*
 * Turns the envelopes of two peak followers into levels in dB, maps these through a static curve
 * and scales the samples by the difference. Blocks first try a fast path that only advances the
 * followers while every gain is 1, then fall back to one chunk of computed gains before trying
 * again. Both paths and the single-sample one advance the same followers, so samples must pass
 * through in time order and exactly once. The fast path relies on an envelope bound cached with
 * the curve settings it came from.
 */
#include "engine/dsp/dynamics/QRVDynamicsLegacy.h"

#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

#include <algorithm>
#include <cmath>

// Envelopes of zero take the floor without reaching log10, which would give minus infinity; tiny
// ones are clamped to it, so 1e-6 (-120 dB) reads as -100.
float QRVDynamicsLegacy::_levelDecibels (float envelope) noexcept
{
    return envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), silenceDecibels) : silenceDecibels;
}

// A level the curve leaves alone gives 10^0, exactly 1, which the comparisons with 1.0f in
// gainsForChunk rely on. A level of 0 dB mapped to -6 gives about 0.501.
float QRVDynamicsLegacy::_gainFor (float levelDecibels) const noexcept
{
    return std::pow (10.0f, (calcCurve (levelDecibels) - levelDecibels) / 20.0f);
}

void QRVDynamicsLegacy::processSample (float& left, float& right) noexcept
{
    mLeftLevel = _levelDecibels (mLeftFollower.processSampleAbs (left));
    mRightLevel = _levelDecibels (mRightFollower.processSampleAbs (right));
    // The getters must now return the levels stored above, not work them out from the envelopes.
    mLevelsFromEnvelopes = false;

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

float QRVDynamicsLegacy::getLeftLevel() const noexcept
{
    return mLevelsFromEnvelopes ? _levelDecibels (mLeftFollower.getEnvelope()) : mLeftLevel;
}

float QRVDynamicsLegacy::getRightLevel() const noexcept
{
    return mLevelsFromEnvelopes ? _levelDecibels (mRightFollower.getEnvelope()) : mRightLevel;
}

void QRVDynamicsLegacy::processBlock (float* left, float* right, int numSamples) noexcept
{
    alignas (32) float leftGains[chunkSize], rightGains[chunkSize];

    for (int start = 0; start < numSamples;)
    {
        float* l = left + start;
        float* r = right + start;

        // A result of 0 means that the next chunk may reach the knee, that too few samples remain
        // or that the curve has no unity range; gainsForChunk then takes over for one chunk, which
        // guarantees progress.
        if (const int below = measureBelowKnee (l, r, 1.0f, numSamples - start); below > 0)
        {
            start += below;
            continue;
        }

        const int count = std::min (chunkSize, numSamples - start);
        start += count;

        // On false the gain arrays may be unwritten and every gain is 1, so the samples stay as
        // they are.
        if (! gainsForChunk (l, r, 1.0f, count, leftGains, rightGains))
            continue;

        for (int i = 0; i < count; ++i)
        {
            l[i] *= leftGains[i];
            r[i] *= rightGains[i];
        }
    }
}

int QRVDynamicsLegacy::measureBelowKnee (const float* left, const float* right, float inputScale, int numSamples,
                                         const QRVDynamicsKernels::ClipAfter* clipAfter) noexcept
{
    // Most chunks stay below the knee, where every gain is exactly 1 (as 10^(0 / 20) is): those
    // only advance the followers.
    const float unity = _unityEnvelope();
    if (unity <= 0.0f || numSamples < QRVDynamicsKernels::belowChunk)
        return 0;

    // The followers have moved past the measured samples on return, so a caller must resume after
    // them; measuring them again would advance the envelopes twice.
    const int measured = QRVPeakFollower::processPairBelow (mLeftFollower, mRightFollower, left, right, inputScale, unity, numSamples,
                                                              clipAfter);
    if (measured > 0)
    {
        mLevelsFromEnvelopes = true;
        mLeftGain = mRightGain = 1.0f;
    }
    return measured;
}

bool QRVDynamicsLegacy::gainsForChunk (const float* left, const float* right, float inputScale, int numSamples,
                                       float* leftGains, float* rightGains) noexcept
{
    static_assert (chunkSize == QRVDynamicsKernels::maximumChunk);
    constexpr int segments = QRVDynamicsKernels::segments;
    // 22 samples give segments of 2: 16 samples go side by side and the last 6 one by one. Fewer
    // than 8 samples all go one by one.
    const int segmentLength = std::min (numSamples, chunkSize) / segments;
    const int segmented = segments * segmentLength;
    const float unity = _unityEnvelope();
    bool anyGain = false;

    if (numSamples <= 0)
        return false;

    mLevelsFromEnvelopes = true;
    mLeftGain = mRightGain = 1.0f;

    if (segmentLength > 0)
    {
        alignas (32) float leftEnvelopes[chunkSize], rightEnvelopes[chunkSize];
        const float loudest = QRVPeakFollower::processPairSegmented (mLeftFollower, mRightFollower, left, right, inputScale,
                                                                     segmentLength, leftEnvelopes, rightEnvelopes);

        // The level rises with the envelope, so the larger envelope here stands for the larger
        // level that processSample picks when linked.
        if (mLinked)
            for (int i = 0; i < segmented; ++i)
                leftEnvelopes[i] = rightEnvelopes[i] = std::max (leftEnvelopes[i], rightEnvelopes[i]);

        // For curves without a unity range unity is 0, so even silence goes through the curve.
        if (loudest >= unity)
        {
            _gainsForEnvelopes (leftEnvelopes, segmented);
            // Linked, both arrays held the same envelopes, so one set of gains serves both.
            if (mLinked)
                std::copy (leftEnvelopes, leftEnvelopes + segmented, rightEnvelopes);
            else
                _gainsForEnvelopes (rightEnvelopes, segmented);

            QRVDynamicsKernels::toTimeOrder (leftEnvelopes, segmentLength, leftGains);
            QRVDynamicsKernels::toTimeOrder (rightEnvelopes, segmentLength, rightGains);
            // Only after the reordering is the last element also the latest sample.
            mLeftGain = leftGains[segmented - 1];
            mRightGain = rightGains[segmented - 1];
            anyGain = true;
        }
    }

    // The rest of the chunk one sample at a time.
    for (int i = segmented; i < numSamples; ++i)
    {
        const float leftLevel = _levelDecibels (mLeftFollower.processSampleAbs (left[i] * inputScale));
        const float rightLevel = _levelDecibels (mRightFollower.processSampleAbs (right[i] * inputScale));
        mLeftGain = _gainFor (mLinked ? std::max (leftLevel, rightLevel) : leftLevel);
        mRightGain = mLinked ? mLeftGain : _gainFor (rightLevel);

        // Until now every gain was 1 and the segmented part may have left the arrays unwritten. If
        // the first other gain comes at i = 18, entries 0 to 17 are filled with 1 before it is
        // stored.
        if (! anyGain && (mLeftGain != 1.0f || mRightGain != 1.0f))
        {
            std::fill (leftGains, leftGains + i, 1.0f);
            std::fill (rightGains, rightGains + i, 1.0f);
            anyGain = true;
        }

        leftGains[i] = mLeftGain;
        rightGains[i] = mRightGain;
    }

    return anyGain;
}

float QRVDynamicsLegacy::_unityEnvelope() noexcept
{
    // Only the settings the bound depends on are compared; ratio, range and knee factor do not
    // move it. A new setting that does must join this key and mUnityCurve.
    const float curve[5] { (float) mCurveType, mThreshold, mKneeWidth, mKneeLow, mKneeHigh };

    if (std::equal (curve, curve + 5, mUnityCurve))
        return mUnityEnvelope;

    std::copy (curve, curve + 5, mUnityCurve);

    // Compress above and limit above leave every level below the knee (or, without a knee, at
    // or below the threshold) as it is. The bound is taken a little low, so that rounding in
    // the level can never put a level just inside the knee on the unity side.
    if (mCurveType != compressAbove && mCurveType != limitAbove)
    {
        mUnityEnvelope = 0.0f;
    }
    else
    {
        // calcCurve bends levels above mKneeHigh even without a knee, hence the minimum in both
        // cases. With threshold and mKneeHigh at -20 and no knee, the bound is 0.1 * 0.999 =
        // 0.0999.
        const float bound = mKneeWidth > 0.0f ? std::min (mKneeLow, mKneeHigh) : std::min (mThreshold, mKneeHigh);
        mUnityEnvelope = std::pow (10.0f, bound / 20.0f) * 0.999f;
    }

    return mUnityEnvelope;
}

void QRVDynamicsLegacy::_gainsForEnvelopes (float* envelopes, int count) const noexcept
{
    if (mCurveType != compressAbove && mCurveType != limitAbove)
    {
        for (int i = 0; i < count; ++i)
            envelopes[i] = _gainFor (_levelDecibels (envelopes[i]));
        return;
    }

    // The range is not passed, since neither of these two curves uses it.
    const float curve[6] { mThreshold, mRatio, mKneeWidth, mKneeLow, mKneeHigh, mKneeFactor };
    QRVDynamicsKernels::compressorGains (envelopes, count, curve, mCurveType == limitAbove, silenceDecibels);
}

float QRVDynamicsLegacy::calcCurve (float x) const noexcept
{
    const float T = mThreshold;
    const float R = mRatio;
    const float W = mKneeWidth;
    const float k = mKneeFactor;
    // A width of 0 never counts as in the knee, which keeps the divisions by W below from dividing
    // by zero.
    const bool inKnee = W > 0.0f && mKneeLow <= x && x <= mKneeHigh;

    auto square = [] (float v) { return v * v; };

    switch (mCurveType)
    {
        // The knee term is zero at T - W and, with k = 1/R - 1, meets the straight line at T + W.
        // For T = -20, W = 5, R = 4, k = -0.75, an input of -15 gives -18.75 from either formula.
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
            // The boost is capped at mRange dB: with T = -40, R = 2 and a range of 6, a level of
            // -80 would map to -60 but gets -74.
            return std::min (y, x + mRange);
        }

        // Below the threshold the distance to it is multiplied by R, with no cap from mRange: T =
        // -40 and R = 2 take -50 to -60.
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
