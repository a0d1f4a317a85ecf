/*
 * Supplies graph tests with processors whose output can be worked out by hand, plus shorthands for
 * building nodes and connections. The base class turns channel counts into buses; the derived
 * processors work in place on the buffer they are given. The delaying processor carries audio and
 * MIDI state from block to block, so it has to be prepared before its first block, which is also
 * where its storage is made. Its counters and prepared values are public so that a test can read
 * them directly.
 */
#pragma once

#include "engine/graph/VarnelAudioProcessorGraph.h"
#include "support/QRVTestProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

/** Small processors with exactly known behaviour for the graph tests. None allocates while it
    processes. */
namespace QRVGraphTest
{
    using Graph = VarnelAudio::AudioProcessorGraph;
    using IOProcessor = Graph::AudioGraphIOProcessor;

    /** Processor answers that no test cares about. */
    class ProcessorBase : public QRVTestProcessorBase
    {
    public:
        ProcessorBase (int numIns, int numOuts) : QRVTestProcessorBase (makeBuses (numIns, numOuts)) {}

        const juce::String getName() const override { return "Test"; }

    private:
        // Static because it runs while the base class's constructor arguments are being built,
        // before the object exists. A count of zero adds no bus at all, rather than a bus with no
        // channels.
        static BusesProperties makeBuses (int numIns, int numOuts)
        {
            BusesProperties buses;
            if (numIns > 0)
                buses = buses.withInput ("In", juce::AudioChannelSet::discreteChannels (numIns), true);
            if (numOuts > 0)
                buses = buses.withOutput ("Out", juce::AudioChannelSet::discreteChannels (numOuts), true);
            return buses;
        }
    };

    /** Output channel c = gain x input channel c, delayed by a fixed latency that it also reports.
        With MIDI on, it delays MIDI by the same latency. Output channels without an input channel
        are silent. Counts its preparations and releases. */
    class DelayGainProcessor : public ProcessorBase
    {
    public:
        DelayGainProcessor (int numIns, int numOuts, int latency, float gain, bool handlesMidi = false)
            : ProcessorBase (numIns, numOuts), mLatency (latency), mGain (gain), mHandlesMidi (handlesMidi)
        {
            // Reported at construction, so a graph can read the latency before it prepares the
            // node.
            setLatencySamples (latency);
        }

        bool acceptsMidi() const override { return mHandlesMidi; }
        bool producesMidi() const override { return mHandlesMidi; }

        // Sizes the rings from the latency and not from blockSize, so a later block may be longer
        // than the prepared size. Preparing again drops delayed audio and pending notes.
        void prepareToPlay (double sampleRate, int blockSize) override
        {
            ++mPrepareCount;
            mPreparedSampleRate = sampleRate;
            mPreparedBlockSize = blockSize;
            mRing.assign ((size_t) getTotalNumInputChannels(), std::vector<float> ((size_t) mLatency + 1, 0.0f));
            mRingPosition = 0;
            mPendingMidi.clear();
            mPendingMidi.ensureSize (4096);
            // Needs no clear here, since processBlock empties this buffer before filling it.
            mSpareMidi.ensureSize (4096);
        }

        void releaseResources() override { ++mReleaseCount; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            ++mProcessCount;
            const int numSamples = buffer.getNumSamples();
            const int numIns = getTotalNumInputChannels();
            const int numOuts = getTotalNumOutputChannels();
            const int ringSize = mLatency + 1;
            // Every channel starts from the same ring position; the shared member moves on once,
            // after the loop.
            const int start = mRingPosition;

            for (int channel = 0; channel < std::min (numIns, numOuts); ++channel)
            {
                auto* data = buffer.getWritePointer (channel);
                auto& ring = mRing[(size_t) channel];
                int position = start;

                for (int i = 0; i < numSamples; ++i)
                {
                    // Writing comes before reading because with latency 0 the ring has one slot
                    // and the sample just written is the one read back. With latency 2 there are
                    // three slots: sample 0 goes into slot 0, and is read when sample 2 has been
                    // written to slot 2, as (2 + 1) % 3 = 0.
                    ring[(size_t) position] = data[i];
                    const int readPosition = (position + 1) % ringSize;
                    data[i] = mGain * ring[(size_t) readPosition];
                    position = readPosition;
                }
            }

            mRingPosition = (start + numSamples) % ringSize;

            for (int channel = numIns; channel < numOuts; ++channel)
                buffer.clear (channel, 0, numSamples);

            if (mHandlesMidi && mLatency > 0)
            {
                // Pending positions count from the start of this block. With latency 100 and 256
                // samples, a note at 200 is stored at 300, stays behind, and is moved to 300 - 256
                // = 44 for the next block.
                mPendingMidi.addEvents (midi, 0, numSamples, mLatency);
                midi.clear();
                midi.addEvents (mPendingMidi, 0, numSamples, 0);
                mSpareMidi.clear();
                // A length of -1 takes everything from numSamples onwards.
                mSpareMidi.addEvents (mPendingMidi, numSamples, -1, -numSamples);
                // Swapping keeps the reserved storage of both buffers in use.
                mPendingMidi.swapWith (mSpareMidi);
            }
        }

        using ProcessorBase::processBlock;

        const int mLatency;
        const float mGain;
        const bool mHandlesMidi;
        // Atomic, so a test can read the counts while another thread renders.
        std::atomic<int> mPrepareCount { 0 }, mReleaseCount { 0 }, mProcessCount { 0 };
        double mPreparedSampleRate = 0.0;
        int mPreparedBlockSize = 0;

    private:
        // One ring per input channel, each with mLatency + 1 slots.
        std::vector<std::vector<float>> mRing;
        int mRingPosition = 0;
        juce::MidiBuffer mPendingMidi, mSpareMidi;
    };

    /** Writes a constant into every channel it is given, the input-only ones included. */
    class ChannelScribbler : public ProcessorBase
    {
    public:
        ChannelScribbler (int numIns, int numOuts) : ProcessorBase (numIns, numOuts) {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // Goes by the buffer's channel count, not the output count, so a graph that reads an
            // input's buffer again after this node would find 7.0 there.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 7.0f, buffer.getNumSamples());
        }

        using ProcessorBase::processBlock;
    };

    /** Three inputs, two outputs: out c = in c + in 2, so an unconnected third input shows what
        the silence it reads really holds. */
    class SideInputAdder : public ProcessorBase
    {
    public:
        SideInputAdder() : ProcessorBase (3, 2) {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // Channel 2 is only read, so both outputs get the same side signal added.
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::add (buffer.getWritePointer (channel), buffer.getReadPointer (2), buffer.getNumSamples());
        }

        using ProcessorBase::processBlock;
    };

    /** A processor with a bypass parameter. */
    class BypassableProcessor : public DelayGainProcessor
    {
    public:
        BypassableProcessor() : DelayGainProcessor (2, 2, 0, 1.0f)
        {
            // addParameter takes ownership; the raw pointer stays valid as long as the processor
            // lives.
            addParameter (mBypass = new juce::AudioParameterBool ({ "bypass", 1 }, "Bypass", false));
        }

        // The inherited processBlock does not look at this parameter, so acting on it is left to
        // the caller.
        juce::AudioProcessorParameter* getBypassParameter() const override { return mBypass; }

        juce::AudioParameterBool* mBypass = nullptr;
    };

    //==============================================================================
    /** Adds one of the graph's I/O processors as node `id`. */
    inline Graph::Node::Ptr addIONode (Graph& graph, IOProcessor::IODeviceType type, Graph::NodeID id)
    {
        return graph.addNode (std::make_unique<IOProcessor> (type), id);
    }

    // For a MIDI connection, pass midiChannel as the channel at both ends.
    inline Graph::Connection connection (Graph::NodeID source, int sourceChannel, Graph::NodeID destination, int destinationChannel)
    {
        return { { source, sourceChannel }, { destination, destinationChannel } };
    }

    constexpr int midiChannel = Graph::MIDI_CHANNEL_INDEX;
}
