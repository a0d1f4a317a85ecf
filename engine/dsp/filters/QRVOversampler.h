#pragma once

#include "engine/dsp/QRVDSPBase.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

/** Chooses and owns the JUCE oversampling object that lifts a block to (at least) a target rate.

    In automatic mode the stage count is the smallest number of factor-2 stages that reaches the
    target rate from the prepared rate (44100 Hz and 48000 Hz give one stage for 88200 Hz; 88200 Hz
    and above give none). A rate that would need more stages than JUCE's object can build is
    refused with a log line and runs without oversampling. The factor is the one the JUCE object
    reports.

    The owner runs the JUCE object's up- and down-sampling around its own processing.
    prepareToPlay allocates; nothing else does. */
class QRVOversampler : public QRVDSPBase<0>
{
public:
    using FilterType = juce::dsp::Oversampling<float>::FilterType;

    /** The most factor-2 stages juce::dsp::Oversampling builds. */
    static constexpr int maximumStages = 4;

    /** The half-band FIR is linear in phase, so a dry signal delayed by the reported latency
        lines up with the oversampled one in a dry/wet mix. */
    explicit QRVOversampler (int numInputChannels = 2, int numOutputChannels = 2,
                             FilterType filterType = FilterType::filterHalfBandFIREquiripple);

    /** Builds the JUCE object for the prepared rate (or drops it when no stage is needed). */
    void prepareToPlay (float sampleRate, float blockSize) override;

    /** Switches to automatic mode with the given target rate; prepares again when already
        prepared and something changed. */
    void setAutomaticTargetRate (int targetRate);

    /** The JUCE object, or nullptr when the stage count is 0. */
    juce::dsp::Oversampling<float>* getOversampling() const noexcept { return mOversampling.get(); }

    int getStageCount() const noexcept            { return mStageCount; }
    int getFactor() const noexcept                { return mFactor; }
    int getOversampledSampleRate() const noexcept { return mOversampledSampleRate; }
    int getOversampledBlockSize() const noexcept  { return mOversampledBlockSize; }
    bool isAutomatic() const noexcept             { return mAutomatic; }
    int getTargetRate() const noexcept            { return mTargetRate; }
    FilterType getFilterType() const noexcept     { return mFilterType; }
    int getNumInputChannels() const noexcept      { return mNumInputChannels; }
    int getNumOutputChannels() const noexcept     { return mNumOutputChannels; }

    /** The stage count that reaches targetRate from sampleRate: the smallest k in 0..7 with
        round(sampleRate) x 2^k >= targetRate, or 8 when even seven stages fall short. */
    static int stagesToReach (double sampleRate, int targetRate) noexcept;

private:
    int mStageCount = 0;
    FilterType mFilterType;
    int mFactor = 1;
    int mOversampledSampleRate = 0;
    int mOversampledBlockSize = 0;
    bool mAutomatic = false;
    int mTargetRate = 0;
    int mNumInputChannels = 2;
    int mNumOutputChannels = 2;
    std::unique_ptr<juce::dsp::Oversampling<float>> mOversampling;
};
