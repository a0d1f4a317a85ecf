#pragma once

#include "engine/dsp/QRVDSPBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Mixes a stored dry copy of channels 0 and 1 back into the processed (wet) signal by a wet
    amount that glides linearly per sample. Law 0 is linear, (1 - m)·dry + m·wet; law 1 is
    quadratic, (1 - m²)·dry + (2 - m)·m·wet; any other law leaves the wet signal. Amounts at or
    below 0 give the dry signal, at or above 1 the wet one.

    The wet amount stands at 1 (fully wet) after preparation. The dry buffer is sized in
    prepareToPlay, the only method that allocates. */
class QRVDryWet : public QRVDSPBase<1>
{
public:
    enum MixLaw : int
    {
        linearLaw = 0,
        quadraticLaw = 1
    };

    QRVDryWet() = default;

    /** Sizes the dry buffer to 2 channels x the block size and clears it. Allocates. */
    void prepareToPlay (float sampleRate, float blockSize) override;

    /** Owner's target wet amount (0..1): a glide with smoothing on, a jump without. */
    void setTargetWetAmount (float wetAmount) noexcept;

    /** Copies channels 0 and 1 of the block (at most the prepared block size) as the dry signal.
        Audio thread. Never allocates. */
    void storeDry (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Mixes the stored dry signal into the wet buffer in place, advancing the wet amount per
        sample. Samples beyond the stored dry copy keep the wet signal. Audio thread. */
    void mix (juce::AudioBuffer<float>& wetBuffer) noexcept;

    /** Whether the next mix reads the stored dry signal: false while the amount rests where the
        wet signal passes unchanged (fully wet), so the owner need not store it. */
    bool readsDry() const noexcept
    {
        const auto& amount = mSmoothedValues[0];
        const float rest = amount.getTargetValue();
        const bool wetPasses = rest >= 1.0f || (mMixLaw != linearLaw && mMixLaw != quadraticLaw && rest > 0.0f);
        return amount.isSmoothing() || ! wetPasses;
    }

    /** The mix of one dry and one wet sample by amount and law. */
    static float mixSample (float dry, float wet, float wetAmount, int law) noexcept;

    void setMixLaw (int law) noexcept            { mMixLaw = law; }
    int getMixLaw() const noexcept               { return mMixLaw; }
    float getLastWetAmount() const noexcept      { return mLastWetAmount; }
    const juce::AudioBuffer<float>& getDryBuffer() const noexcept { return mDryBuffer; }

private:
    juce::AudioBuffer<float> mDryBuffer;
    int mMixLaw = linearLaw;
    float mLastWetAmount = 1.0f;
    int mNumDrySamples = 0;
    int mNumDryChannels = 0;
};
