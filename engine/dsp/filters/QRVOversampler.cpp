/*
 * Carries a stereo block up a chain of factor-2 stages and back down, with one buffer per stage
 * holding its high-rate output. Preparation settles the stage count, the buffer sizes and the
 * padding, which the audio calls then only read. processUp fills the buffers from the lowest to
 * the highest; processDown walks them back and overwrites the lower ones as scratch. Without
 * stages, the processing calls leave the samples alone.
 */
#include "engine/dsp/filters/QRVOversampler.h"

#include "engine/dsp/QRVSimdSupport.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

int QRVOversampler::stagesToReach (double sampleRate, int targetRate) noexcept
{
    // A rate that is not finite counts as 0, which reaches no positive target and so ends at 8, a
    // count prepareToPlay refuses.
    const double roundedRate = std::isfinite (sampleRate) ? std::round (sampleRate) : 0.0;

    for (int stages = 0; stages < 8; ++stages)
        if (roundedRate * std::ldexp (1.0, stages) >= static_cast<double> (targetRate))
            return stages;

    return 8;
}

const std::vector<double>& QRVOversampler::getUpSideTaps()
{
    static const std::vector<double> taps = QRVHalfBandDesign::designSideTaps (numUpSideTaps, upStopBand);
    return taps;
}

const std::vector<double>& QRVOversampler::getDownSideTaps()
{
    static const std::vector<double> taps = QRVHalfBandDesign::designSideTaps (numDownSideTaps, downStopBand);
    return taps;
}

//==============================================================================
void QRVOversampler::prepareToPlay (float sampleRate, float blockSize)
{
    QRVDSPBase<0>::prepareToPlay (sampleRate, blockSize);

    if (mAutomatic)
    {
        mStageCount = stagesToReach (mSampleRate, mTargetRate);

        if (mStageCount > maximumStages)
        {
            QRVDSPHelpers::writeLogLine ("Oversampling from " + juce::String (mSampleRate) + " Hz to "
                                         + juce::String (mTargetRate) + " Hz would need "
                                         + juce::String (mStageCount) + " stages (at most "
                                         + juce::String (maximumStages) + "); running without oversampling");
            // Zero rather than the maximum: the factor becomes 1, the latency 0, and the
            // processing calls return at once.
            mStageCount = 0;
        }
    }

    const int hostBlock = (int) std::round (mBlockSize);
    const auto kernels = QRVSimdSupport::useAvx512() ? QRVHalfBandStage::Kernels::avx512
                       : (QRVSimdSupport::useAvx2AndFma() ? QRVHalfBandStage::Kernels::avx2 : QRVHalfBandStage::Kernels::sse2);

    // The round trip's delay at the highest rate: stage k (rate 2^(k+1) x host) adds its own
    // latency, counted in highest-rate samples.
    int highestRateDelay = 0;

    for (int k = 0; k < mStageCount; ++k)
    {
        // Stage k takes 2^k times the host block and gives twice that: with 512 samples, stage 0
        // turns 512 into 1024 and stage 1 turns 1024 into 2048. The minimum of 1 keeps the buffers
        // from being empty.
        mStages[(size_t) k].prepare (getUpSideTaps(), getDownSideTaps(), std::max (hostBlock, 1) << k, kernels);
        mStageBufferChannelSize[k] = std::max (hostBlock, 1) << (k + 1);
        mStageBuffers[(size_t) k].assign ((size_t) (2 * mStageBufferChannelSize[k]), 0.0f);
        highestRateDelay += mStages[(size_t) k].getRoundTripLatency() << (mStageCount - 1 - k);
    }

    for (int k = mStageCount; k < maximumStages; ++k)
    {
        Buffer().swap (mStageBuffers[(size_t) k]);
        mStageBufferChannelSize[k] = 0;
    }

    const int highestRateFactor = 1 << mStageCount;
    // Tops the delay up to a multiple of the factor, so the division below is exact. A delay of
    // 286 at factor 4 leaves 2, so 2 are added and the latency is 72; the outer remainder turns a
    // full factor into 0.
    mPadding = (highestRateFactor - highestRateDelay % highestRateFactor) % highestRateFactor;
    mPaddingLine.assign ((size_t) (2 * mPadding), 0.0f);
    mPaddingPosition = 0;
    mLatency = (highestRateDelay + mPadding) / highestRateFactor;

    mFactor = highestRateFactor;
    mOversampledSampleRate = static_cast<int> (std::round (mSampleRate)) * mFactor;
    mOversampledBlockSize = hostBlock * mFactor;
}

void QRVOversampler::setAutomaticTargetRate (int targetRate)
{
    // An unchanged target must not prepare again, since that allocates and clears the histories.
    if (mAutomatic && mTargetRate == targetRate)
        return;

    mAutomatic = true;
    mTargetRate = targetRate;

    if (mIsPrepared)
        prepareToPlay (mSampleRate, mBlockSize);
}

//==============================================================================
QRVOversampler::OversampledBlock QRVOversampler::processUp (const float* left, const float* right, int numSamples) noexcept
{
    if (mStageCount == 0 || numSamples <= 0)
        return {};

    // Half of stage 0's channel size is the prepared block; a longer piece is cut to it, so no
    // stage writes past its buffer.
    numSamples = std::min (numSamples, mStageBufferChannelSize[0] / 2);
    const float* inLeft = left;
    const float* inRight = right;

    for (int k = 0; k < mStageCount; ++k)
    {
        float* outLeft = mStageBuffers[(size_t) k].data();
        float* outRight = outLeft + mStageBufferChannelSize[k];
        mStages[(size_t) k].up (inLeft, inRight, outLeft, outRight, numSamples << k);
        inLeft = outLeft;
        inRight = outRight;
    }

    const int last = mStageCount - 1;
    float* topLeft = mStageBuffers[(size_t) last].data();
    return { topLeft, topLeft + mStageBufferChannelSize[last], numSamples << mStageCount };
}

void QRVOversampler::processDown (float* left, float* right, int numSamples) noexcept
{
    if (mStageCount == 0 || numSamples <= 0)
        return;

    float* topLeft = mStageBuffers[(size_t) (mStageCount - 1)].data();
    processDown (topLeft, topLeft + mStageBufferChannelSize[mStageCount - 1], left, right, numSamples);
}

void QRVOversampler::processDown (float* topLeft, float* topRight, float* left, float* right, int numSamples) noexcept
{
    if (mStageCount == 0 || numSamples <= 0)
        return;

    numSamples = std::min (numSamples, mStageBufferChannelSize[0] / 2);
    const int last = mStageCount - 1;
    _delayHighestRate (topLeft, topRight, numSamples << mStageCount);

    // With three stages the signal goes from the top channels into buffer 1, then buffer 0, then
    // the host channels. The lower buffers still hold processUp's output, which is no longer
    // needed.
    for (int k = last; k >= 0; --k)
    {
        const float* inLeft = topLeft;
        const float* inRight = topRight;
        float* outLeft = left;
        float* outRight = right;

        if (k < last)
        {
            inLeft = mStageBuffers[(size_t) k].data();
            inRight = inLeft + mStageBufferChannelSize[k];
        }

        if (k > 0)
        {
            outLeft = mStageBuffers[(size_t) k - 1].data();
            outRight = outLeft + mStageBufferChannelSize[k - 1];
        }

        mStages[(size_t) k].down (inLeft, inRight, outLeft, outRight, numSamples << k);
    }
}

void QRVOversampler::processRoundTrip (float* left, float* right, int numSamples) noexcept
{
    // The shortcut bypasses the padding line, so it is taken only when there is no padding.
    if (mStageCount == 1 && mPadding == 0 && numSamples > 0 && mStages[0].canRoundTrip())
    {
        numSamples = std::min (numSamples, mStageBufferChannelSize[0] / 2);
        mStages[0].roundTrip (left, right, left, right, numSamples);
        return;
    }

    processUp (left, right, numSamples);
    processDown (left, right, numSamples);
}

void QRVOversampler::reset() noexcept
{
    for (int k = 0; k < mStageCount; ++k)
        mStages[(size_t) k].reset();

    std::fill (mPaddingLine.begin(), mPaddingLine.end(), 0.0f);
    mPaddingPosition = 0;
}

void QRVOversampler::_delayHighestRate (float* left, float* right, int numSamples) noexcept
{
    if (mPadding == 0)
        return;

    float* lineLeft = mPaddingLine.data();
    float* lineRight = lineLeft + mPadding;
    int position = mPaddingPosition;

    for (int n = 0; n < numSamples; ++n)
    {
        // The swap hands out the sample stored mPadding steps ago and keeps the new one in its
        // place. With a padding of 3 the position runs 0, 1, 2, 0, so the sample taken in at n = 0
        // leaves at n = 3.
        std::swap (lineLeft[position], left[n]);
        std::swap (lineRight[position], right[n]);
        position = position + 1 == mPadding ? 0 : position + 1;
    }

    mPaddingPosition = position;
}
