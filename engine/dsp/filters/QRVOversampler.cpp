#include "engine/dsp/filters/QRVOversampler.h"

#include <algorithm>
#include <cmath>

QRVOversampler::QRVOversampler (int numInputChannels, int numOutputChannels, FilterType filterType)
    : mFilterType (filterType),
      mNumInputChannels (std::max (numInputChannels, 1)),
      mNumOutputChannels (std::max (numOutputChannels, 1))
{
}

int QRVOversampler::stagesToReach (double sampleRate, int targetRate) noexcept
{
    const double roundedRate = std::isfinite (sampleRate) ? std::round (sampleRate) : 0.0;

    for (int stages = 0; stages < 8; ++stages)
        if (roundedRate * std::ldexp (1.0, stages) >= static_cast<double> (targetRate))
            return stages;

    return 8;
}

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
            mStageCount = 0;
        }
    }

    if (mStageCount == 0)
    {
        mOversampling.reset();
    }
    else
    {
        mOversampling = std::make_unique<juce::dsp::Oversampling<float>> (
            static_cast<size_t> (std::max (mNumInputChannels, mNumOutputChannels)),
            static_cast<size_t> (mStageCount), mFilterType, true, false);
        // A whole-sample latency lets a dry signal delayed by it line up with the wet one at
        // every stage count (two stages alone leave a fraction of a sample).
        mOversampling->setUsingIntegerLatency (true);
        mOversampling->initProcessing (static_cast<size_t> (mBlockSize));
        mOversampling->reset();
    }

    mFactor = (mOversampling != nullptr && mStageCount > 0)
                  ? static_cast<int> (mOversampling->getOversamplingFactor())
                  : 1;
    mOversampledSampleRate = static_cast<int> (std::round (mSampleRate)) * mFactor;
    mOversampledBlockSize = static_cast<int> (std::round (mBlockSize)) * mFactor;
}

void QRVOversampler::setAutomaticTargetRate (int targetRate)
{
    if (mAutomatic && mTargetRate == targetRate)
        return;

    mAutomatic = true;
    mTargetRate = targetRate;

    if (mIsPrepared)
        prepareToPlay (mSampleRate, mBlockSize);
}
