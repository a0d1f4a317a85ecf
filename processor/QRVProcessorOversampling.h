#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** The processor-level oversampling around the graph: two-times half-band FIR stages up before
    the graph and down after it, and the MIDI timing that goes with them.

    Everything is sized in prepare; the block path neither allocates (beyond a MIDI event longer
    than the buffers' inline storage) nor copies the oversampled audio: the last up-sampling
    stage's channels are handed to the graph in place.

    Threads: prepare where the processor prepares (never while a block runs); the rest on the audio
    thread. */
class QRVProcessorOversampling : public QRVProcessorAccess
{
public:
    explicit QRVProcessorOversampling (QRVProcessorInterface* processorInterface);
    ~QRVProcessorOversampling();

    /** Builds `numStages` two-times stages for blocks of up to maximumBlockSize host samples,
        resets them, and empties the MIDI buffers. Allocates. */
    void prepare (double sampleRate, int maximumBlockSize, int numStages);

    /** Clears the stages' filter memories. Audio thread; allocates nothing. */
    void reset() noexcept;

    //==============================================================================
    /** Up-samples `numChannels` (at most 2) x numSamples of the work channels; returns the last
        stage's output, wrapped without copying. An empty buffer for numSamples <= 0. */
    juce::AudioBuffer<float> processUp (float* const* workChannels, int numChannels, int numSamples) noexcept;

    /** Down-samples the graph's result, which it wrote in place into the buffer processUp
        returned, into the first numChannels channels of the host buffer, numSamples host samples. */
    void processDown (float* const* hostChannels, int numChannels, int numSamples) noexcept;

    /** Fills the up-rate MIDI buffer for a graph block of graphSamples: carried events first, then
        the host's at oversampled times; events past the block wait for the next one. */
    void mapMidiUp (const juce::MidiBuffer& hostMidi, int graphSamples) noexcept;

    /** Replaces the host's MIDI with the graph's output (the up-rate buffer) at host times;
        events past the block wait for the next one. */
    void mapMidiDown (juce::MidiBuffer& hostMidi, int hostSamples) noexcept;

    juce::MidiBuffer& getUpRateMidi() noexcept { return mUpRateMidi; }

    //==============================================================================
    int getFactor() const noexcept                 { return mFactor; }
    int getNumStages() const noexcept              { return mNumStages; }
    double getOversampledRate() const noexcept     { return mOversampledRate; }
    int getOversampledBlockSize() const noexcept   { return mOversampledBlockSize; }
    /** Host-rate samples, rounded. */
    int getUpSamplingLatency() const noexcept      { return mUpSamplingLatency; }
    int getDownSamplingLatency() const noexcept    { return mDownSamplingLatency; }
    /** Host-rate samples, not rounded (integer-latency compensation is off). */
    float getLatencyInSamples() const noexcept     { return mLatency; }

    /** The MIDI storage reserved in prepare, in bytes. */
    static constexpr int upRateMidiBytes = 512;
    static constexpr int pendingMidiBytes = 128;

private:
    /** The stages' own up- and down-sampling latencies, from the half-band designs the stages use. */
    void _computeStageLatencies();

    /** Fills the destination with the pending events, then the source's at their mapped times;
        what falls past numSamples is kept pending for the next block. */
    template <typename TimeMapping>
    void _moveEvents (const juce::MidiBuffer& source, juce::MidiBuffer& destination, juce::MidiBuffer& pending,
                      int numSamples, TimeMapping&& toDestinationTime) noexcept;

    int mNumInputChannels = 2;
    int mNumOutputChannels = 2;
    std::unique_ptr<juce::dsp::Oversampling<float>> mOversampler;
    int mFactor = 1;
    int mNumStages = 0;
    double mOversampledRate = 0.0;
    int mOversampledBlockSize = 0;
    int mUpSamplingLatency = 0;
    int mDownSamplingLatency = 0;
    float mLatency = 0.0f;
    std::array<float*, 2> mChannelPointers {};

    juce::MidiBuffer mUpRateMidi;
    juce::MidiBuffer mPendingInputMidi;
    juce::MidiBuffer mPendingOutputMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorOversampling)
};
