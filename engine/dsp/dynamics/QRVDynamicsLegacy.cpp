#include "engine/dsp/dynamics/QRVDynamicsLegacy.h"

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
