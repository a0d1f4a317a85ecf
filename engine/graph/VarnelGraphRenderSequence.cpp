#include "engine/graph/VarnelGraphRenderSequence.h"

#include <algorithm>
#include <limits>

namespace VarnelAudio
{

namespace
{
    /** Sets every sample of every channel to zero, whatever the buffer's clear mark says. */
    template <typename SampleType>
    void _zeroAllChannels (juce::AudioBuffer<SampleType>& buffer) noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
    }

    constexpr size_t midiBytesReserved = 512;
    constexpr size_t delayedMidiBytesReserved = 776;

    //==============================================================================
    /** A clear, copy or add op: the function object holds its slot indices and nothing else. */
    template <typename SampleType, typename Function>
    class LambdaOp final : public GraphRenderSequence<SampleType>::RenderingOp
    {
    public:
        explicit LambdaOp (Function function) : mFunction (std::move (function)) {}

        void perform (const typename GraphRenderSequence<SampleType>::Context& context) override
        {
            mFunction (context);
        }

    private:
        Function mFunction;
    };

    /** Delays one audio slot by a fixed number of samples through a ring of delay + 1 samples. */
    template <typename SampleType>
    class DelayChannelOp final : public GraphRenderSequence<SampleType>::RenderingOp
    {
    public:
        DelayChannelOp (int slot, int delaySamples)
            : mRing ((size_t) delaySamples + 1, SampleType()),
              mSlot (slot),
              mRingSize (delaySamples + 1),
              mWriteIndex (delaySamples)
        {
        }

        void perform (const typename GraphRenderSequence<SampleType>::Context& context) override
        {
            auto* data = context.audioSlots[mSlot];
            auto* ring = mRing.data();

            for (int i = 0; i < context.numSamples; ++i)
            {
                ring[mWriteIndex] = data[i];
                data[i] = ring[mReadIndex];

                if (++mReadIndex == mRingSize)
                    mReadIndex = 0;
                if (++mWriteIndex == mRingSize)
                    mWriteIndex = 0;
            }
        }

    private:
        std::vector<SampleType> mRing;
        const int mSlot, mRingSize;
        int mReadIndex = 0, mWriteIndex;
    };

    /** Delays one MIDI slot: events are moved later by the delay, and those that land beyond the
        block wait in a pending buffer for the blocks that follow. */
    template <typename SampleType>
    class DelayMidiOp final : public GraphRenderSequence<SampleType>::RenderingOp
    {
    public:
        DelayMidiOp (int slot, int delaySamples) : mSlot (slot), mDelay (delaySamples)
        {
            mPending.ensureSize (delayedMidiBytesReserved);
            mSpare.ensureSize (delayedMidiBytesReserved);
        }

        void perform (const typename GraphRenderSequence<SampleType>::Context& context) override
        {
            const int numSamples = context.numSamples;
            auto& slot = context.midiSlots[mSlot];

            mPending.addEvents (slot, 0, numSamples, mDelay);
            slot.clear();
            slot.addEvents (mPending, 0, numSamples, 0);

            mSpare.clear();
            mSpare.addEvents (mPending, numSamples, -1, -numSamples);
            mPending.swapWith (mSpare);
        }

    private:
        juce::MidiBuffer mPending, mSpare;
        const int mSlot, mDelay;
    };

    /** One node's processing call. The channel pointers are resolved at the first call: the
        rendering buffer does not move while the sequence is installed. */
    template <typename SampleType>
    class ProcessOp final : public GraphRenderSequence<SampleType>::RenderingOp
    {
    public:
        ProcessOp (AudioProcessorGraph::Node::Ptr node, std::vector<int> audioSlots, int midiSlot)
            : mNode (std::move (node)),
              mProcessor (*mNode->getProcessor()),
              mAudioSlots (std::move (audioSlots)),
              mChannelPointers (mAudioSlots.size(), nullptr),
              mMidiSlot (midiSlot),
              mIsGraphIO (dynamic_cast<AudioProcessorGraph::AudioGraphIOProcessor*> (&mProcessor) != nullptr),
              // The graph's own I/O processors never write the channels they are given.
              mMustRestoreSilence (std::find (mAudioSlots.begin(), mAudioSlots.end(), 0) != mAudioSlots.end() && ! mIsGraphIO)
        {
        }

        void perform (const typename GraphRenderSequence<SampleType>::Context& context) override
        {
            // The processor's play head is an atomic with a full fence on every store: set it only
            // when it changes.
            if (! mIsSetUp || context.playHead != mPlayHead)
            {
                mPlayHead = context.playHead;
                mProcessor.setPlayHead (mPlayHead);
            }

            if (! mIsSetUp)
            {
                for (size_t i = 0; i < mAudioSlots.size(); ++i)
                    mChannelPointers[i] = context.audioSlots[mAudioSlots[i]];
                mIsSetUp = true;
            }

            mView.setDataToReferTo (mChannelPointers.data(), (int) mChannelPointers.size(), context.numSamples);
            auto& midi = context.midiSlots[mMidiSlot];

            if (mIsGraphIO)
            {
                // The graph's own I/O processors prepare and release nothing (those calls are
                // empty, and their graph never changes) and read only the graph's sequence,
                // under the graph's callback lock that the render holds: their node's lock
                // would guard nothing, at the price of a lock and an unlock per chunk each.
                _processUnlessSuspended (midi);
            }
            else
            {
                // The suspension is read under the lock that suspendProcessing sets it under: a
                // chunk that read it just before a suspension would otherwise run the node while
                // the suspending thread rewrites its state (a sub-preset load without a fade).
                const juce::ScopedLock processorLock (mNode->getProcessorLock());
                _processUnlessSuspended (midi);
            }

            // The silence slot is shared by every reader of an unconnected channel.
            if (mMustRestoreSilence)
                juce::FloatVectorOperations::clear (context.audioSlots[0], context.numSamples);
        }

    private:
        /** A suspended processor's channels are silent; the caller holds the lock that guards the
            suspension, where there is one. */
        void _processUnlessSuspended (juce::MidiBuffer& midi)
        {
            if (mProcessor.isSuspended())
                mView.clear();
            else
                _process (midi);
        }

        void _process (juce::MidiBuffer& midi)
        {
            if (mNode->isBypassed())
                mProcessor.processBlockBypassed (mView, midi);
            else
                mProcessor.processBlock (mView, midi);
        }

        const AudioProcessorGraph::Node::Ptr mNode;
        juce::AudioProcessor& mProcessor;
        const std::vector<int> mAudioSlots;
        std::vector<SampleType*> mChannelPointers;
        juce::AudioBuffer<SampleType> mView;
        const int mMidiSlot;
        const bool mIsGraphIO;
        const bool mMustRestoreSilence;
        juce::AudioPlayHead* mPlayHead = nullptr;
        bool mIsSetUp = false;
    };
}

//==============================================================================
template <typename SampleType>
GraphRenderSequence<SampleType>::GraphRenderSequence() = default;

template <typename SampleType>
GraphRenderSequence<SampleType>::~GraphRenderSequence() = default;

template <typename SampleType>
template <typename Function>
void GraphRenderSequence<SampleType>::_createOp (Function&& function)
{
    using Op = LambdaOp<SampleType, std::decay_t<Function>>;
    mOps.push_back (std::make_unique<Op> (std::forward<Function> (function)));
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addClearChannelOp (int slot)
{
    jassert (slot > 0);
    _createOp ([slot] (const Context& c) { juce::FloatVectorOperations::clear (c.audioSlots[slot], c.numSamples); });
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addCopyChannelOp (int destinationSlot, int sourceSlot)
{
    jassert (destinationSlot > 0);
    _createOp ([destinationSlot, sourceSlot] (const Context& c)
    {
        juce::FloatVectorOperations::copy (c.audioSlots[destinationSlot], c.audioSlots[sourceSlot], c.numSamples);
    });
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addAddChannelOp (int destinationSlot, int sourceSlot)
{
    jassert (destinationSlot > 0);
    _createOp ([destinationSlot, sourceSlot] (const Context& c)
    {
        juce::FloatVectorOperations::add (c.audioSlots[destinationSlot], c.audioSlots[sourceSlot], c.numSamples);
    });
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addDelayChannelOp (int slot, int delaySamples)
{
    jassert (slot > 0 && delaySamples > 0);
    mOps.push_back (std::make_unique<DelayChannelOp<SampleType>> (slot, delaySamples));
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addClearMidiBufferOp (int slot)
{
    _createOp ([slot] (const Context& c) { c.midiSlots[slot].clear(); });
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addCopyMidiBufferOp (int destinationSlot, int sourceSlot)
{
    _createOp ([destinationSlot, sourceSlot] (const Context& c)
    {
        auto& destination = c.midiSlots[destinationSlot];
        destination.clear();
        destination.addEvents (c.midiSlots[sourceSlot], 0, -1, 0);
    });
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addAddMidiBufferOp (int destinationSlot, int sourceSlot)
{
    _createOp ([destinationSlot, sourceSlot] (const Context& c)
    {
        c.midiSlots[destinationSlot].addEvents (c.midiSlots[sourceSlot], 0, c.numSamples, 0);
    });
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addDelayMidiBufferOp (int slot, int delaySamples)
{
    jassert (delaySamples > 0);
    mOps.push_back (std::make_unique<DelayMidiOp<SampleType>> (slot, delaySamples));
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addProcessOp (AudioProcessorGraph::Node::Ptr node, std::vector<int> audioSlots, int midiSlot)
{
    using IOProcessor = AudioProcessorGraph::AudioGraphIOProcessor;

    if (auto* io = dynamic_cast<IOProcessor*> (node->getProcessor()))
    {
        const int position = (int) mOps.size();

        if (io->getType() == IOProcessor::audioInputNode)
            mLastAudioInputOp = position;
        else if (io->getType() == IOProcessor::audioOutputNode && mFirstAudioOutputOp < 0)
            mFirstAudioOutputOp = position;
    }

    mOps.push_back (std::make_unique<ProcessOp<SampleType>> (std::move (node), std::move (audioSlots), midiSlot));
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::setNumSlots (int numAudioSlots, int numMidiSlots) noexcept
{
    mNumAudioSlotsNeeded = std::max (1, numAudioSlots);
    mNumMidiSlotsNeeded = std::max (1, numMidiSlots);
}

//==============================================================================
template <typename SampleType>
void GraphRenderSequence<SampleType>::_reserveMidi()
{
    mMidiOutputBuffer.ensureSize (midiBytesReserved);
    mMidiChunk.ensureSize (midiBytesReserved);
    mMidiHostCopy.ensureSize (midiBytesReserved);

    for (auto& slot : mMidiSlots)
        slot.ensureSize (midiBytesReserved);
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::prepareBuffersForBlockSize (int blockSize)
{
    const int numChannels = mNumAudioSlotsNeeded + 1;
    const int numSamples = std::max (0, blockSize);

    mRenderingBuffer.setSize (numChannels, numSamples);
    _zeroAllChannels (mRenderingBuffer);
    mOutputBuffer.setSize (numChannels, numSamples);
    _zeroAllChannels (mOutputBuffer);
    mOutputChannelWritten.assign ((size_t) numChannels, 0);

    mCurrentInputBuffer = nullptr;
    mCurrentMidiInput = nullptr;
    mMidiOutputBuffer.clear();

    mMidiSlots.clear();
    mMidiSlots.resize ((size_t) mNumMidiSlotsNeeded);
    _reserveMidi();

    // Once every read of the host block is done, the output can be mixed straight into it.
    mOutputDirectToHost = mFirstAudioOutputOp < 0 || mLastAudioInputOp < mFirstAudioOutputOp;
    mBuffersPrepared = true;
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::shrinkBuffers()
{
    mRenderingBuffer.setSize (1, 1);
    mOutputBuffer.setSize (1, 1);
    mOutputChannelWritten.assign (1, 0);
    mCurrentInputBuffer = nullptr;
    mCurrentMidiInput = nullptr;
    mMidiOutputBuffer.clear();
    mMidiSlots.clear();
    mBuffersPrepared = false;
}

//==============================================================================
template <typename SampleType>
void GraphRenderSequence<SampleType>::perform (juce::AudioBuffer<SampleType>& buffer,
                                               juce::MidiBuffer& midi,
                                               juce::AudioPlayHead* playHead)
{
    const int preparedSamples = mRenderingBuffer.getNumSamples();

    // A shrunk or unprepared sequence has no room to render into.
    if (! mBuffersPrepared || preparedSamples <= 0)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    if (buffer.getNumSamples() > preparedSamples)
        _performChunked (buffer, midi, playHead);
    else
        _performBlock (buffer, midi, playHead);
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::_performChunked (juce::AudioBuffer<SampleType>& buffer,
                                                       juce::MidiBuffer& midi,
                                                       juce::AudioPlayHead* playHead)
{
    const int numSamples = buffer.getNumSamples();
    const int chunkLength = mRenderingBuffer.getNumSamples();

    // Each chunk's MIDI output replaces the host's events of that range; events outside the
    // block stay where they are.
    mMidiHostCopy.clear();
    // From the lowest position whose sum with the length of -1 (JUCE adds them up) still fits.
    mMidiHostCopy.addEvents (midi, std::numeric_limits<int>::min() + 1, -1, 0);
    midi.clear();

    for (const auto metadata : mMidiHostCopy)
        if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
            midi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - start);
        juce::AudioBuffer<SampleType> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        mMidiChunk.clear();
        mMidiChunk.addEvents (mMidiHostCopy, start, length, -start);

        _performBlock (chunk, mMidiChunk, playHead);

        midi.addEvents (mMidiChunk, 0, length, start);
    }
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::_performBlock (juce::AudioBuffer<SampleType>& buffer,
                                                     juce::MidiBuffer& midi,
                                                     juce::AudioPlayHead* playHead)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    mCurrentInputBuffer = &buffer;

    // Grows only for a host block with more channels than the graph was built for.
    if (! mOutputDirectToHost
        && (mOutputBuffer.getNumSamples() < numSamples || mOutputBuffer.getNumChannels() < numChannels))
    {
        mOutputBuffer.setSize (std::max ({ 1, numChannels, mOutputBuffer.getNumChannels() }),
                               std::max (numSamples, mOutputBuffer.getNumSamples()));
    }

    if ((int) mOutputChannelWritten.size() < numChannels)
        mOutputChannelWritten.resize ((size_t) numChannels);

    mOutputTarget = mOutputDirectToHost ? &buffer : &mOutputBuffer;
    std::fill (mOutputChannelWritten.begin(), mOutputChannelWritten.end(), 0);
    mCurrentMidiInput = &midi;
    mMidiOutputBuffer.clear();

    const Context context { mRenderingBuffer.getArrayOfWritePointers(), mMidiSlots.data(), playHead, numSamples };

    for (auto& op : mOps)
        op->perform (context);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* destination = buffer.getWritePointer (channel);

        if (mOutputChannelWritten[(size_t) channel] == 0)
            juce::FloatVectorOperations::clear (destination, numSamples);
        else if (! mOutputDirectToHost)
            juce::FloatVectorOperations::copy (destination, mOutputBuffer.getReadPointer (channel), numSamples);
    }

    midi.clear();
    midi.addEvents (mMidiOutputBuffer, 0, numSamples, 0);

    mCurrentInputBuffer = nullptr;
    mCurrentMidiInput = nullptr;
    mOutputTarget = nullptr;
}

template <typename SampleType>
void GraphRenderSequence<SampleType>::addToOutputChannel (int channel, const SampleType* source, int numSamples) noexcept
{
    if (mOutputTarget == nullptr || ! juce::isPositiveAndBelow (channel, mOutputTarget->getNumChannels()))
        return;

    auto* destination = mOutputTarget->getWritePointer (channel);
    auto& written = mOutputChannelWritten[(size_t) channel];

    if (written != 0)
    {
        juce::FloatVectorOperations::add (destination, source, numSamples);
    }
    else
    {
        juce::FloatVectorOperations::copy (destination, source, numSamples);
        written = 1;
    }
}

template class GraphRenderSequence<float>;

} // namespace VarnelAudio
