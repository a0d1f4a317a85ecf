#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"

#include "engine/dsp/QRVSimdSupport.h"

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

    if ((option != 1 && option != 2) || left == nullptr || right == nullptr)
        return;

    _configure (option);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= inputTrim;
        right[i] *= inputTrim;
    }

    mDynamics.processBlock (left, right, numSamples);

    if (option == 2)
        _clipBlock<true> (left, right, numSamples);
    else
        _clipBlock<false> (left, right, numSamples);
}

namespace
{
    /** The clipper (after the drive, with Drive) and the output trim over a block, in place:
        softClip (and drive) written without branches, so that the loop runs in vectors; the
        samples are softClip's bit for bit (no fused multiply-add at either width). */
    template <bool Drive>
    inline void _clipLoop (float* left, float* right, int numSamples) noexcept
    {
        auto clip = [] (float u) noexcept
        {
            if constexpr (Drive)
                u = QRVSoftClipLimiter::drive (u);

            const float u2 = u * u;
            float y = std::clamp (u * (27.0f + u2) / (27.0f + 9.0f * u2), -1.0f, 1.0f);
            y = u > 3.0f ? 1.0f : y;
            y = u < -3.0f ? -1.0f : y;
            y = u != u ? 0.0f : y;
            return y * QRVSoftClipLimiter::outputTrim;
        };

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = clip (left[i]);
            right[i] = clip (right[i]);
        }
    }

    /** The same, eight lanes at a time where the processor has AVX2. */
    template <bool Drive>
    __attribute__ ((target ("avx2"))) void _clipLoopAvx2 (float* left, float* right, int numSamples) noexcept
    {
        _clipLoop<Drive> (left, right, numSamples);
    }
}

template <bool Drive>
void QRVSoftClipLimiter::_clipBlock (float* left, float* right, int numSamples) noexcept
{
    if (QRVSimdSupport::useAvx2AndFma())
        _clipLoopAvx2<Drive> (left, right, numSamples);
    else
        _clipLoop<Drive> (left, right, numSamples);
}
