#pragma once

#include "engine/dsp/dynamics/QRVSmoothedValue.h"
#include "engine/dsp/QRVDSPHelpers.h"

#include <array>
#include <cmath>
#include <cstddef>

/** Base of the small DSP blocks: N smoothed values, the prepared state, the block size and the
    sample rates.

    Aims:
    - one place that turns a sample rate into the glide length of every smoothed value;
    - a sample rate that is not a positive finite number never reaches a block: the last valid
      rate stays (44100 Hz before the first preparation) and the refusal is logged.

    prepareToPlay runs outside the audio callback (or, for a node prepared inside its first block,
    once before processing); everything else here is audio-thread safe. */
template <size_t N>
class QRVDSPBase
{
public:
    virtual ~QRVDSPBase() = default;

    /** Stores the rates and block size and marks the block prepared. Each smoothed value gets the
        glide length of the rate and ends at its target; the chosen ramp then stands at 1. */
    virtual void prepareToPlay (float sampleRate, float blockSize)
    {
        _storePreparation (sampleRate, blockSize);

        const int steps = QRVDSPHelpers::smoothingStepsForSampleRate (mSampleRate);

        for (auto& value : mSmoothedValues)
        {
            value.reset (steps);
            value.jumpBothToTarget();
            value.setCurrentAndTargetValue (1.0f);
        }
    }

    /** The smoothed value at index (0 .. N - 1). Owners set targets here. */
    QRVSmoothedValue& getSmoothedValue (size_t index) noexcept             { return mSmoothedValues[index]; }
    const QRVSmoothedValue& getSmoothedValue (size_t index) const noexcept { return mSmoothedValues[index]; }

    bool isPrepared() const noexcept          { return mIsPrepared; }
    float getBlockSize() const noexcept       { return mBlockSize; }
    float getSampleRate() const noexcept      { return mSampleRate; }
    float getHalfSampleRate() const noexcept  { return mHalfSampleRate; }

    /** With smoothing off, owners set values at once instead of starting glides. */
    bool isSmoothingEnabled() const noexcept          { return mSmoothingEnabled; }
    void setSmoothingEnabled (bool enabled) noexcept  { mSmoothingEnabled = enabled; }

protected:
    /** The part of preparation that every block shares: rates, block size, prepared flag. */
    void _storePreparation (float sampleRate, float blockSize)
    {
        if (std::isfinite (sampleRate) && sampleRate > 0.0f)
        {
            mSampleRate = sampleRate;
            mHalfSampleRate = sampleRate * 0.5f;
        }
        else
        {
            QRVDSPHelpers::logRefusedSampleRate (sampleRate, mSampleRate);
        }

        mBlockSize = (std::isfinite (blockSize) && blockSize > 0.0f) ? blockSize : 0.0f;
        mIsPrepared = true;
    }

    std::array<QRVSmoothedValue, N> mSmoothedValues;
    bool mIsPrepared = false;
    float mBlockSize = 0.0f;
    float mSampleRate = 44100.0f;
    float mHalfSampleRate = 22050.0f;
    bool mSmoothingEnabled = true;
};
