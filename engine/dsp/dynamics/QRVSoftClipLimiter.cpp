#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"

#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

#include <algorithm>
#include <cmath>

void QRVSoftClipLimiter::prepareToPlay (float sampleRate, float blockSize)
{
    QRVDSPBase<0>::prepareToPlay (sampleRate, blockSize);
    mDynamics.getLeftFollower().prepare (mSampleRate);
    mDynamics.getRightFollower().prepare (mSampleRate);
}

float QRVSoftClipLimiter::softClip (float u) noexcept
{
    if (u > 3.0f)
        return 1.0f;

    if (u < -3.0f)
        return -1.0f;

    if (std::isnan (u))
        return 0.0f;

    // The curve peaks at exactly 1 for |u| = 3; rounding may land a hair above it, which would
    // break the output bound.
    const float u2 = u * u;
    return std::clamp (u * (27.0f + u2) / (27.0f + 9.0f * u2), -1.0f, 1.0f);
}

float QRVSoftClipLimiter::drive (float x) noexcept
{
    const float x2 = x * x;
    return x * (1.0f + 0.31755f * x2 + 0.2033f * x2 * x2);
}

void QRVSoftClipLimiter::_configure (int option) noexcept
{
    const float riseSeconds = option == 1 ? 0.1f : 0.2f;
    constexpr float fallSeconds = 0.025f;

    for (auto* follower : { &mDynamics.getLeftFollower(), &mDynamics.getRightFollower() })
    {
        follower->setMode (0);
        follower->setRiseTime (riseSeconds);
        follower->setFallTime (fallSeconds);
    }

    if (option == 1)
    {
        constexpr float ratio = 1.0e7f;
        mDynamics.setThreshold (-0.0f);
        mDynamics.setRatio (ratio);
        mDynamics.setKnee (6.0f, -6.0f, 6.0f);
        mDynamics.setKneeFactor (1.0f / ratio - 1.0f);
    }
    else
    {
        // Curve type 1 would turn this into a limiter; the block leaves the type at 0.
        const float ratio = mDynamics.getCurveType() == QRVDynamicsLegacy::limitAbove ? 1.0e7f : 4.0f;
        mDynamics.setThreshold (12.0f);
        mDynamics.setRatio (ratio);
        mDynamics.setKnee (12.0f, 0.0f, 24.0f);
        mDynamics.setKneeFactor (1.0f / ratio - 1.0f);
    }

    mDynamics.setRange (6.0f);
}

void QRVSoftClipLimiter::processBlock (float* left, float* right, int numSamples) noexcept
{
    const int option = mLimitingOption;

    if (! changesSignal() || left == nullptr || right == nullptr)
        return;

    _configure (option);

    // Runs of chunks below the knee take no gains; other chunks take theirs from the dynamics
    // stage (none where every gain is 1). One pass trims, applies the gains and clips.
    alignas (32) float leftGains[QRVDynamicsLegacy::chunkSize], rightGains[QRVDynamicsLegacy::chunkSize];
    const bool drive = option == 2;

    for (int start = 0; start < numSamples;)
    {
        float* l = left + start;
        float* r = right + start;

        // Measured below the knee: every sample finite, even trimmed, and below the knee's
        // envelope, which is below 1 for both options; then the measuring clips them as it goes.
        const bool within = mDynamics.getKneeEnvelope() <= 1.0f;
        const QRVDynamicsKernels::ClipAfter clipAfter { l, r, outputTrim, drive };

        if (const int below = mDynamics.measureBelowKnee (l, r, inputTrim, numSamples - start, within ? &clipAfter : nullptr); below > 0)
        {
            if (! within)
                QRVDynamicsKernels::clipFinite (l, r, below, inputTrim, outputTrim, drive, false);
            start += below;
            continue;
        }

        const int count = std::min (QRVDynamicsLegacy::chunkSize, numSamples - start);
        const bool gains = mDynamics.gainsForChunk (l, r, inputTrim, count, leftGains, rightGains);
        QRVDynamicsKernels::clip (l, r, count, inputTrim, gains ? leftGains : nullptr, gains ? rightGains : nullptr,
                                  outputTrim, drive);
        start += count;
    }
}
