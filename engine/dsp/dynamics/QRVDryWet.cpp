/*
 * Blends a processed block with a copy of its unprocessed input. For each block, storeDry has to
 * run before the buffer is overwritten, and mix then combines that copy with the wet signal in
 * place. The wet amount sits in mSmoothedValues[0], which setTargetWetAmount sets and mix steps
 * once per sample while it ramps. Channels or samples without a stored dry counterpart stay fully
 * wet.
 */
#include "engine/dsp/dynamics/QRVDryWet.h"

#include <algorithm>

void QRVDryWet::prepareToPlay (float sampleRate, float blockSize)
{
    QRVDSPBase<1>::prepareToPlay (sampleRate, blockSize);

    const int numSamples = static_cast<int> (mBlockSize);

    if (mDryBuffer.getNumSamples() != numSamples || mDryBuffer.getNumChannels() != 2)
        mDryBuffer.setSize (2, numSamples);

    mDryBuffer.clear();
    // With both counts at zero, mix leaves its buffer untouched until storeDry has run.
    mNumDrySamples = 0;
    mNumDryChannels = 0;
}

void QRVDryWet::setTargetWetAmount (float wetAmount) noexcept
{
    // With smoothing off the value jumps, so mix takes its constant-amount path.
    if (mSmoothingEnabled)
        mSmoothedValues[0].setTargetValue (wetAmount);
    else
        mSmoothedValues[0].setCurrentAndTargetValue (wetAmount);
}

void QRVDryWet::storeDry (const juce::AudioBuffer<float>& buffer) noexcept
{
    mNumDryChannels = std::min (buffer.getNumChannels(), 2);
    // A block longer than the prepared size is cut here, so the copy cannot overrun mDryBuffer and
    // no allocation is needed.
    mNumDrySamples = std::min (buffer.getNumSamples(), mDryBuffer.getNumSamples());

    for (int channel = 0; channel < mNumDryChannels; ++channel)
        mDryBuffer.copyFrom (channel, 0, buffer, channel, 0, mNumDrySamples);
}

// The ends return one input exactly, whatever the law. At wetAmount 0.5 the linear law weights dry
// and wet by 0.5 each, the quadratic law by 0.75 each (1 - 0.25 and 1.5 * 0.5).
float QRVDryWet::mixSample (float dry, float wet, float wetAmount, int law) noexcept
{
    if (wetAmount <= 0.0f)
        return dry;

    if (wetAmount >= 1.0f)
        return wet;

    if (law == linearLaw)
        return (1.0f - wetAmount) * dry + wetAmount * wet;

    if (law == quadraticLaw)
        return (1.0f - wetAmount * wetAmount) * dry + (2.0f - wetAmount) * wetAmount * wet;

    return wet;
}

void QRVDryWet::mix (juce::AudioBuffer<float>& wetBuffer) noexcept
{
    auto& amount = mSmoothedValues[0];
    const int numChannels = std::min ({ wetBuffer.getNumChannels(), mNumDryChannels, 2 });
    const int numSamples = wetBuffer.getNumSamples();

    float* wet[2] = { nullptr, nullptr };
    const float* dry[2] = { nullptr, nullptr };

    for (int channel = 0; channel < numChannels; ++channel)
    {
        wet[channel] = wetBuffer.getWritePointer (channel);
        dry[channel] = mDryBuffer.getReadPointer (channel);
    }

    // At rest: one amount for the whole block, a plain loop per channel (the same arithmetic).
    if (! amount.isSmoothing())
    {
        const float wetAmount = amount.getNextValue();
        mLastWetAmount = wetAmount;
        const int numMixed = std::min (numSamples, mNumDrySamples);

        // The buffer already holds the wet signal, so full wet, or an unknown law above zero,
        // needs no work.
        if (wetAmount >= 1.0f || (mMixLaw != linearLaw && mMixLaw != quadraticLaw && wetAmount > 0.0f))
            return;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* out = wet[channel];
            const float* in = dry[channel];

            if (wetAmount <= 0.0f)
            {
                std::copy (in, in + numMixed, out);
                continue;
            }

            // Constant for the block, so the factors are computed once; they must match those in
            // mixSample.
            const float dryFactor = mMixLaw == linearLaw ? 1.0f - wetAmount : 1.0f - wetAmount * wetAmount;
            const float wetFactor = mMixLaw == linearLaw ? wetAmount : (2.0f - wetAmount) * wetAmount;

            for (int i = 0; i < numMixed; ++i)
                out[i] = dryFactor * in[i] + wetFactor * out[i];
        }

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float wetAmount = amount.getNextValue();
        mLastWetAmount = wetAmount;

        // Skips rather than breaks, so the ramp still advances by the full block length.
        if (i >= mNumDrySamples)
            continue;

        for (int channel = 0; channel < numChannels; ++channel)
            wet[channel][i] = mixSample (dry[channel][i], wet[channel][i], wetAmount, mMixLaw);
    }
}
