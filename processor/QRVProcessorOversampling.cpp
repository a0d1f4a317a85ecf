/*
 * Raises a block to the graph's rate and brings the result back, moving MIDI times by the same
 * factor and by each direction's filter delay. For a block, processUp comes before the graph and
 * processDown after it, because both share the oversampler's storage and the channel pointers kept
 * in between. mapMidiUp fills the up-rate MIDI buffer that mapMidiDown later reads. prepare must
 * have run first: without an oversampler, processUp returns an empty buffer and processDown leaves
 * the host channels as they are.
 */
#include "processor/QRVProcessorOversampling.h"

#include <cmath>

namespace
{
    using Oversampling = juce::dsp::Oversampling<float>;
    using Design = juce::dsp::FilterDesign<float>;

    // The transition widths and stop-band attenuations of the standard-quality two-times
    // equiripple stages: the first stage is twice as steep, later ones attenuate 8 dB more each.
    constexpr float transitionUp = 0.12f, transitionDown = 0.15f;
    // The step is added to negative levels, so the up filters are designed for -70, -62 and -54 dB
    // at stages 0, 1 and 2, and the down filters for -60, -52 and -44 dB.
    constexpr float attenuationUpDb = -70.0f, attenuationDownDb = -60.0f, attenuationStepDb = 8.0f;

    int roundHalfAwayFromZero (double value) noexcept
    {
        return (int) std::round (value);
    }
}

QRVProcessorOversampling::QRVProcessorOversampling (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
}

QRVProcessorOversampling::~QRVProcessorOversampling() = default;

void QRVProcessorOversampling::prepare (double sampleRate, int maximumBlockSize, int numStages)
{
    mNumInputChannels = 2;
    mNumOutputChannels = 2;
    mNumStages = juce::jmax (0, numStages);
    // Each stage doubles the rate: 3 stages give a factor of 8, so 48000 Hz with blocks of 512
    // becomes 384000 Hz with blocks of 4096. A negative stage count has become 0, factor 1.
    mFactor = 1 << mNumStages;
    mOversampledRate = sampleRate * mFactor;
    mOversampledBlockSize = maximumBlockSize * mFactor;

    // The first false selects standard quality, which the filter constants above describe;
    // changing it without them would make the MIDI latencies disagree with the audio. The second
    // leaves the latency fractional.
    mOversampler = std::make_unique<Oversampling> ((size_t) juce::jmax (mNumInputChannels, mNumOutputChannels),
                                                   (size_t) mNumStages,
                                                   Oversampling::filterHalfBandFIREquiripple,
                                                   false,
                                                   false);
    mOversampler->initProcessing ((size_t) juce::jmax (1, maximumBlockSize));
    mOversampler->reset();

    mUpRateMidi.ensureSize (upRateMidiBytes);
    mPendingInputMidi.ensureSize (pendingMidiBytes);
    mPendingOutputMidi.ensureSize (pendingMidiBytes);
    // Clearing keeps the reserved storage and drops events carried over from before this prepare.
    mUpRateMidi.clear();
    mPendingInputMidi.clear();
    mPendingOutputMidi.clear();

    // Comes after the oversampler is built, since it also reads that object's total latency.
    _computeStageLatencies();
}

void QRVProcessorOversampling::_computeStageLatencies()
{
    double up = 0.0, down = 0.0;
    int factorSoFar = 1;

    for (int stage = 0; stage < mNumStages; ++stage)
    {
        const float steepness = stage == 0 ? 0.5f : 1.0f;
        const float step = attenuationStepDb * (float) stage;
        const auto upFilter = Design::designFIRLowpassHalfBandEquirippleMethod (transitionUp * steepness, attenuationUpDb + step);
        const auto downFilter = Design::designFIRLowpassHalfBandEquirippleMethod (transitionDown * steepness, attenuationDownDb + step);

        factorSoFar *= 2;
        // A linear-phase FIR delays by half its order, counted at the stage's own rate; dividing
        // by the factor so far gives host samples. Order 40 at stage 0 adds 0.5 * 40 / 2 = 10, and
        // order 20 at stage 1 adds 0.5 * 20 / 4 = 2.5.
        up += 0.5 * (double) upFilter->getFilterOrder() / factorSoFar;
        down += 0.5 * (double) downFilter->getFilterOrder() / factorSoFar;
    }

    // Each direction is rounded only after its sum, 12.5 to 13 for instance, as MIDI positions are
    // whole samples. The two rounded values need not add up to mLatency.
    mUpSamplingLatency = roundHalfAwayFromZero (up);
    mDownSamplingLatency = roundHalfAwayFromZero (down);
    mLatency = mOversampler != nullptr ? mOversampler->getLatencyInSamples() : 0.0f;
}

void QRVProcessorOversampling::reset() noexcept
{
    if (mOversampler != nullptr)
        mOversampler->reset();
}

//==============================================================================
juce::AudioBuffer<float> QRVProcessorOversampling::processUp (float* const* workChannels, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0 || mOversampler == nullptr)
        return juce::AudioBuffer<float> (const_cast<float**> (workChannels), numChannels, 0);

    // Without stages the graph works in the work buffer itself: the oversampler would only copy
    // the block into its own storage and back (processDown copies it out once).
    if (mNumStages == 0)
    {
        // Remembers where the graph will write, so that processDown can find the result without an
        // oversampler stage.
        for (int channel = 0; channel < numChannels && channel < (int) mChannelPointers.size(); ++channel)
            mChannelPointers[(size_t) channel] = workChannels[channel];

        return juce::AudioBuffer<float> (mChannelPointers.data(), juce::jmin (numChannels, (int) mChannelPointers.size()), numSamples);
    }

    const juce::dsp::AudioBlock<const float> input (workChannels, (size_t) numChannels, (size_t) numSamples);
    auto upsampled = mOversampler->processSamplesUp (input);

    // The returned buffer refers to the last stage's storage, so it must not be used after the
    // next prepare, which replaces the oversampler.
    for (int channel = 0; channel < numChannels; ++channel)
        mChannelPointers[(size_t) channel] = upsampled.getChannelPointer ((size_t) channel);

    return juce::AudioBuffer<float> (mChannelPointers.data(), numChannels, (int) upsampled.getNumSamples());
}

void QRVProcessorOversampling::processDown (float* const* hostChannels, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0 || mOversampler == nullptr)
        return;

    if (mNumStages == 0)
    {
        // Equal pointers mean the graph already worked in the host's own channel, and there is
        // nothing to copy.
        for (int channel = 0; channel < numChannels && channel < (int) mChannelPointers.size(); ++channel)
            if (hostChannels[channel] != mChannelPointers[(size_t) channel])
                juce::FloatVectorOperations::copy (hostChannels[channel], mChannelPointers[(size_t) channel], numSamples);

        return;
    }

    // The oversampler down-samples from its own last stage, which is the graph buffer's storage.
    juce::dsp::AudioBlock<float> output (const_cast<float**> (hostChannels), (size_t) numChannels, (size_t) numSamples);
    mOversampler->processSamplesDown (output);
}

//==============================================================================
void QRVProcessorOversampling::mapMidiUp (const juce::MidiBuffer& hostMidi, int graphSamples) noexcept
{
    // The latency is in host samples, so it is added before scaling: with factor 4 and latency 10,
    // host time 100 becomes 440.
    _moveEvents (hostMidi, mUpRateMidi, mPendingInputMidi, graphSamples,
                 [this] (int time) { return (time + mUpSamplingLatency) * mFactor; });
}

void QRVProcessorOversampling::mapMidiDown (juce::MidiBuffer& hostMidi, int hostSamples) noexcept
{
    // Integer division comes first, then the latency in host samples: with factor 4 and latency 8,
    // graph time 443 becomes 110 + 8 = 118.
    _moveEvents (mUpRateMidi, hostMidi, mPendingOutputMidi, hostSamples,
                 [this] (int time) { return time / mFactor + mDownSamplingLatency; });
}

template <typename TimeMapping>
void QRVProcessorOversampling::_moveEvents (const juce::MidiBuffer& source, juce::MidiBuffer& destination,
                                            juce::MidiBuffer& pending, int numSamples, TimeMapping&& toDestinationTime) noexcept
{
    destination.clear();

    // Events carried over from the last block open this one.
    for (const auto metadata : pending)
        if (metadata.samplePosition >= 0)
            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    // Emptied before the loop below, which refills it with this block's late events.
    pending.clear();

    for (const auto metadata : source)
    {
        // Without oversampling the times stand, and what lies outside the block is dropped.
        if (mFactor == 1)
        {
            // A negative numSamples turns the range check off and lets every event through.
            if (numSamples < 0 || (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples))
                destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
            continue;
        }

        const int time = toDestinationTime (metadata.samplePosition);
        // Both sides are in destination samples, so a carried event needs no second mapping: time
        // 2060 in a block of 2048 waits as position 12.
        if (time < numSamples)
            destination.addEvent (metadata.data, metadata.numBytes, time);
        else
            pending.addEvent (metadata.data, metadata.numBytes, time - numSamples);
    }
}
