#pragma once

#include "engine/graph/VarnelAudioProcessorGraph.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace VarnelAudio
{

/** The compiled form of a processor graph: a flat list of render ops over numbered slots of a
    shared scratch buffer, made by RenderSequenceBuilder on the rebuilding thread and performed
    by the audio thread.

    Audio slot 0 is the silence slot: ops never write it, and a node whose channel list includes
    it gets it cleared again after its call (the graph's own I/O processors, which never write
    their channels, excepted), so a processor that writes every channel it is given cannot leave
    noise for later readers. MIDI slot 0 is reserved in the same way.

    Notes:
    - perform allocates nothing unless the host block has more channels than the prepared output
      buffer, a host block longer than the prepared size has 32 or more channels, or a block
      carries more MIDI than the buffers' reserved room (512 bytes each; they keep what they grew).
    - Delay ops keep their state for the life of the sequence; a rebuild starts them silent. */
template <typename SampleType>
class GraphRenderSequence
{
public:
    /** What every op gets for one block. */
    struct Context
    {
        SampleType* const* audioSlots = nullptr;
        juce::MidiBuffer* midiSlots = nullptr;
        juce::AudioPlayHead* playHead = nullptr;
        int numSamples = 0;
    };

    /** One step of the sequence. */
    class RenderingOp
    {
    public:
        virtual ~RenderingOp() = default;
        /** Audio thread. Never allocates. */
        virtual void perform (const Context& context) = 0;
    };

    GraphRenderSequence();
    ~GraphRenderSequence();

    //==============================================================================
    // Building (rebuilding thread).

    void addClearChannelOp (int slot);
    void addCopyChannelOp (int destinationSlot, int sourceSlot);
    void addAddChannelOp (int destinationSlot, int sourceSlot);
    void addDelayChannelOp (int slot, int delaySamples);
    void addClearMidiBufferOp (int slot);
    void addCopyMidiBufferOp (int destinationSlot, int sourceSlot);
    void addAddMidiBufferOp (int destinationSlot, int sourceSlot);
    void addDelayMidiBufferOp (int slot, int delaySamples);
    /** The node's processing call over the given audio slots (one per channel) and MIDI slot. */
    void addProcessOp (AudioProcessorGraph::Node::Ptr node, std::vector<int> audioSlots, int midiSlot);

    /** Sets the slot counts that the ops need. */
    void setNumSlots (int numAudioSlots, int numMidiSlots) noexcept;
    int getNumAudioSlots() const noexcept { return mNumAudioSlotsNeeded; }
    int getNumMidiSlots() const noexcept  { return mNumMidiSlotsNeeded; }
    int getNumOps() const noexcept        { return (int) mOps.size(); }

    /** Sizes every buffer for blocks of up to blockSize samples. Before the sequence is installed. */
    void prepareBuffersForBlockSize (int blockSize);
    /** Drops the buffers' storage; the sequence must be prepared again before it performs. */
    void shrinkBuffers();

    //==============================================================================
    /** Audio thread, under the graph's callback lock. Host blocks longer than the prepared size
        are split into chunks. */
    void perform (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead);

    //==============================================================================
    // Read and written by the graph's I/O processors while perform runs.

    /** The audio input node's source: the host block (or chunk) being performed. */
    const juce::AudioBuffer<SampleType>* getCurrentInputBuffer() const noexcept { return mCurrentInputBuffer; }
    const juce::MidiBuffer* getCurrentMidiInput() const noexcept               { return mCurrentMidiInput; }
    /** Adds a channel into the block's output (the first writer of a channel copies); channels
        the host block lacks are dropped. */
    void addToOutputChannel (int channel, const SampleType* source, int numSamples) noexcept;
    juce::MidiBuffer& getMidiOutputBuffer() noexcept { return mMidiOutputBuffer; }

private:
    void _performChunked (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead);
    void _performBlock (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead);
    template <typename Function>
    void _createOp (Function&& function);
    void _reserveMidi();

    int mNumAudioSlotsNeeded = 1;
    int mNumMidiSlotsNeeded = 1;

    juce::AudioBuffer<SampleType> mRenderingBuffer;
    /** Collects the output while a later op may still read the host block; otherwise the output
        goes straight into the host block (mOutputDirectToHost). */
    juce::AudioBuffer<SampleType> mOutputBuffer;
    juce::AudioBuffer<SampleType>* mOutputTarget = nullptr;
    bool mOutputDirectToHost = false;
    /** Per output channel: written in this block, so that an unwritten channel costs no
        clearing pass before the ops run. */
    std::vector<char> mOutputChannelWritten;
    /** Positions of the I/O ops that read and write the host block; -1 when absent. */
    int mLastAudioInputOp = -1, mFirstAudioOutputOp = -1;

    const juce::AudioBuffer<SampleType>* mCurrentInputBuffer = nullptr;
    const juce::MidiBuffer* mCurrentMidiInput = nullptr;
    juce::MidiBuffer mMidiOutputBuffer;
    std::vector<juce::MidiBuffer> mMidiSlots;
    juce::MidiBuffer mMidiChunk;
    /** The host's MIDI while a long block is performed in chunks. */
    juce::MidiBuffer mMidiHostCopy;

    std::vector<std::unique_ptr<RenderingOp>> mOps;
    bool mBuffersPrepared = false;

    JUCE_DECLARE_NON_COPYABLE (GraphRenderSequence)
};

} // namespace VarnelAudio
