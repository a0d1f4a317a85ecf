/*
 * Turns a smoothed decibel value into a linear factor and multiplies the samples by it. The factor
 * is cached with the decibels it came from, so block processing computes the power again only when
 * that value moves. During a glide processBlock steps the value sample by sample; at rest it
 * multiplies whole channels by one factor.
 */
#include "engine/dsp/dynamics/QRVGain.h"

#include <algorithm>
#include <cmath>

void QRVGain::prepareToPlay (float sampleRate, float blockSize)
{
    auto& decibels = mSmoothedValues[0];
    // Read before the base call, which replaces the target with its resting value.
    const float target = decibels.getTargetValue();

    QRVDSPBase<1>::prepareToPlay (sampleRate, blockSize);

    // The base leaves the value at its resting +1 dB; resume at the owner's target instead.
    decibels.setCurrentAndTargetValue (target);
    _applyDecibels (target);
    mRamping = false;
}

void QRVGain::setTargetDecibels (float decibels) noexcept
{
    auto& value = mSmoothedValues[0];

    if (mSmoothingEnabled)
    {
        value.setTargetValue (decibels);
        mRamping = mRamping || value.isSmoothing();
    }
    else
    {
        // The cached factor stays as it was until processBlock sees that the value differs from
        // mLastDecibels.
        value.setCurrentAndTargetValue (decibels);
    }
}

float QRVGain::decibelsToFactor (float decibels) const noexcept
{
    float factor = std::pow (10.0f, decibels / 20.0f);

    // At -57 dB with the default limits the extra factor is 3 / 12 = 0.25. Below the floor the
    // quotient is negative, and the clamp keeps it from inverting the signal.
    if (decibels < mFadeStartDecibels)
        factor *= std::clamp ((decibels - mFloorDecibels) / (mFadeStartDecibels - mFloorDecibels), 0.0f, 1.0f);

    return factor;
}

void QRVGain::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    auto& value = mSmoothedValues[0];
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels <= 0)
        return;

    // A glide or jump the owner started directly on the smoothed value still reaches the factor.
    mRamping = mRamping || value.isSmoothing();

    if (! mRamping)
    {
        if (value.getCurrentValue() != mLastDecibels)
            _applyDecibels (value.getCurrentValue());

        if (mFactor != 1.0f)
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), mFactor, numSamples);

        return;
    }

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        // One step per sample position, shared by both channels, so a glide lasts equally long in
        // mono and stereo.
        const float decibels = value.getNextValue();

        if (decibels != mLastDecibels)
            _applyDecibels (decibels);

        left[i] *= mFactor;

        if (right != nullptr)
            right[i] *= mFactor;
    }

    mRamping = value.isSmoothing();
}

void QRVGain::_applyDecibels (float decibels) noexcept
{
    mLastDecibels = decibels;
    mFactor = decibelsToFactor (decibels);
}
