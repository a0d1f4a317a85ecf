#pragma once

#include "engine/dsp/QRVDSPBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A gain in dB applied to channels 0 and 1, gliding linearly in dB. Below the fade start the
    factor is also faded linearly towards 0, so that the output reaches silence at the floor
    (-48 dB and -60 dB by default): -54 dB gives 10^(-54/20) x 0.5, -60 dB exactly 0.

    After preparation the gain stands at its target, not at the base's resting value, so a gain
    never glides in from somewhere else and a target equal to the last one still applies.

    Audio thread only (prepareToPlay aside). Never allocates or locks. */
class QRVGain : public QRVDSPBase<1>
{
public:
    QRVGain() = default;

    void prepareToPlay (float sampleRate, float blockSize) override;

    /** Owner's target: with smoothing on a glide starts (and the ramping flag rises while it
        runs); with smoothing off the gain jumps. */
    void setTargetDecibels (float decibels) noexcept;

    /** Applies the gain to channels 0 and 1 (channel 0 alone for a mono buffer). */
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    /** The linear factor for a gain in dB, fade towards the floor included. */
    float decibelsToFactor (float decibels) const noexcept;

    float getFactor() const noexcept        { return mFactor; }
    float getLastDecibels() const noexcept  { return mLastDecibels; }
    bool isRamping() const noexcept         { return mRamping; }
    /** Whether the next block takes one factor throughout (getFactor() after it): no glide
        runs. */
    bool isAtRest() const noexcept          { return ! mRamping && ! mSmoothedValues[0].isSmoothing(); }

    float getFloorDecibels() const noexcept     { return mFloorDecibels; }
    float getFadeStartDecibels() const noexcept { return mFadeStartDecibels; }

private:
    void _applyDecibels (float decibels) noexcept;

    float mLastDecibels = 0.0f;
    float mFactor = 1.0f;
    float mFloorDecibels = -60.0f;
    float mFadeStartDecibels = -48.0f;
    bool mRamping = false;
};
