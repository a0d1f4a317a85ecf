#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class QRVProcessorInterface;

namespace VarnelAudio
{
template <typename SampleType>
class GraphRenderSequence;

template <typename SequenceType>
class RenderSequenceBuilder;

/** The framework's audio processor graph: an audio processor that owns other processors as nodes,
    wires their audio channels and MIDI streams, and runs them in dependency order from a compiled
    render sequence with latency compensation. Single precision only.

    Aims:
    - Node ids are dense positions: the node with id n is the n-th node added, so a lookup is an
      index. An id that is not the next one is refused.
    - The audio thread only performs the installed sequence. Rebuilds run on the message thread
      (or on the calling thread when an offline render or prepareToPlay needs one at once); they
      order, allocate and prepare outside the callback lock and publish by one pointer swap under
      it. The retired sequence is deleted by the rebuilding thread.
    - A rebuild asked for off the message thread (the audio thread among others) raises a flag
      that a timer of the graph polls on the message thread: the asking thread allocates, locks
      and posts nothing.
    - Rebuilds can be suspended by a counter (changeRebuildSuspendCount) while a batch of changes
      is made.
    - Bypassed nodes are not prepared; prepared nodes that became bypassed are released at the next
      rebuild, under the callback lock, which is the lock an owner switches a node's bypass under.

    Lock order: topology lock, then callback lock, then a node's processor lock. The audio thread
    takes only the callback lock (for a whole render) and, inside it, node processor locks. */
class AudioProcessorGraph : public juce::AudioProcessor
{
public:
    using NodeID = juce::uint32;

    /** The channel index that names a node's MIDI stream. */
    static constexpr int MIDI_CHANNEL_INDEX = 4096;

    //==============================================================================
    /** One end of a connection: a node and one of its channels (MIDI_CHANNEL_INDEX for MIDI). */
    struct NodeAndChannel
    {
        NodeID nodeID = 0;
        int channelIndex = 0;

        bool isMIDI() const noexcept { return channelIndex == MIDI_CHANNEL_INDEX; }

        bool operator== (const NodeAndChannel& other) const noexcept
        {
            return nodeID == other.nodeID && channelIndex == other.channelIndex;
        }
        bool operator!= (const NodeAndChannel& other) const noexcept { return ! operator== (other); }
    };

    /** A wire from a source node's channel to a destination node's channel. Ordered by source
        node, destination node, source channel, destination channel. */
    struct Connection
    {
        NodeAndChannel source, destination;

        bool operator== (const Connection& other) const noexcept
        {
            return source == other.source && destination == other.destination;
        }
        bool operator!= (const Connection& other) const noexcept { return ! operator== (other); }
        bool operator< (const Connection& other) const noexcept;
    };

    //==============================================================================
    /** One processor in the graph, shared by the graph and temporary holders. */
    class Node : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Node>;

        /** One end of a wire as a node holds it: the connection A:s -> B:d is the output link
            {B, d, s} of A and the input link {A, s, d} of B. */
        struct Link
        {
            Node* otherNode = nullptr;
            int otherChannel = 0;
            int thisChannel = 0;

            bool operator== (const Link& other) const noexcept
            {
                return otherNode == other.otherNode && otherChannel == other.otherChannel
                    && thisChannel == other.thisChannel;
            }
        };

        const NodeID nodeID;

        /** Kept for the owner; the graph never reads it. */
        juce::NamedValueSet properties;

        juce::AudioProcessor* getProcessor() const noexcept { return mProcessor.get(); }

        /** Whether the graph has prepared the processor and not released it since. Any thread. */
        bool isPrepared() const noexcept { return mIsPrepared.load(); }

        /** The processor's bypass parameter when it has one (value not 0), else the node's own
            flag. Any thread; never locks. */
        bool isBypassed() const noexcept;
        /** The node's own flag, consulted only when the processor has no bypass parameter. */
        void setBypassed (bool shouldBeBypassed) noexcept { mBypassed.store (shouldBeBypassed); }

        const std::vector<Link>& getInputs() const noexcept  { return mInputs; }
        const std::vector<Link>& getOutputs() const noexcept { return mOutputs; }

        /** Held around every preparation, release and processing call of the processor: the
            processor's own callback lock, so that a processor that takes it in those calls itself
            (as the product's nodes do) takes it again only by its recursion count, not with a
            second lock and unlock per block. It is only ever taken right before the processor's
            call, so being the processor's lock adds no order between locks that was not there. */
        const juce::CriticalSection& getProcessorLock() const noexcept { return mProcessor->getCallbackLock(); }

        /** When the processor is one of the graph's I/O processors, joins it to the graph and sets
            its channel counts from the graph's; other processors are left alone. */
        void setParentGraph (AudioProcessorGraph* graph) const;

        /** Under the processor lock, unless prepared already: joins the graph, takes single
            precision and the rate and block size the graph last stored for its nodes, prepares
            the processor. Any thread, with or without the graph's locks. */
        void prepare (AudioProcessorGraph& graph);
        /** Under the processor lock, when prepared: releases the processor. Any thread. */
        void unprepare();

    private:
        friend class AudioProcessorGraph;

        Node (NodeID id, std::unique_ptr<juce::AudioProcessor> processor) noexcept;

        // Destroyed in reverse: the links, the processor (with its lock), then the properties.
        std::unique_ptr<juce::AudioProcessor> mProcessor;
        std::atomic<bool> mIsPrepared { false };
        std::atomic<bool> mBypassed { false };
        std::vector<Link> mInputs, mOutputs;

        JUCE_DECLARE_NON_COPYABLE (Node)
    };

    //==============================================================================
    /** A graph without nodes. The locator, when given, receives the graph's log lines. */
    explicit AudioProcessorGraph (QRVProcessorInterface* logTarget = nullptr);
    ~AudioProcessorGraph() override;

    //==============================================================================
    /** Adds the processor as node `id`, which must be the next id (the current node count + 1).
        Returns null, leaving the processor with the caller's pointer, when the processor is null
        or the graph itself, is already in the graph, or the id is not the next one. Message
        thread. */
    Node::Ptr addNode (std::unique_ptr<juce::AudioProcessor>&& processor, NodeID id);

    /** The node with this id, or null (id 0 and ids above the node count find nothing). */
    Node* getNodeForId (NodeID id) const noexcept;

    int getNumNodes() const noexcept { return mNodes.size(); }
    /** The node at this position in the order of adding, or null. */
    Node* getNode (int index) const noexcept { return mNodes[index].get(); }

    /** Removes every connection and node. A graph without nodes is left as it is. Message thread. */
    void clear();

    //==============================================================================
    /** Whether the connection could be added now: two different existing nodes, both ends MIDI or
        both audio, channels that exist on each side, and not connected already. */
    bool canConnectChannels (const Connection& connection) const;

    /** Adds a legal connection and requests a rebuild; false (nothing changed) otherwise. */
    bool addGraphConnection (const Connection& connection);

    /** Removes the connection and requests a rebuild; false when there is no such connection. */
    bool removeGraphConnection (const Connection& connection);

    /** The connections, sorted, without duplicates. */
    std::vector<Connection> getConnections() const;

    //==============================================================================
    /** True while a render sequence is installed for the current settings. Any thread. */
    bool isPrepared() const noexcept { return mIsPrepared.load(); }

    /** Orders the nodes, compiles a new sequence and installs it. Rebuilding thread only. */
    void buildRenderingSequence();

    //==============================================================================
    /** Raised when a node's latency changed; the processor's block asks for a rebuild. */
    void setNodeLatencyChanged() noexcept { mNodeLatencyChanged.store (true); }
    bool hasNodeLatencyChanged() const noexcept { return mNodeLatencyChanged.load(); }
    /** Returns the flag and lowers it. */
    bool consumeNodeLatencyChanged() noexcept { return mNodeLatencyChanged.exchange (false); }

    /** The latency of the installed sequence, in samples. JUCE's own latency of the graph is a
        plain member that a rebuild on another thread may be writing; this one is read on any
        thread, the audio thread included. */
    int getSequenceLatencySamples() const noexcept { return mSequenceLatency.load(); }

    /** Raised after every rebuild; the processor's block then reports the new latency. */
    bool hasSequenceBeenRebuilt() const noexcept { return mSequenceRebuilt.load(); }
    /** Returns the flag and lowers it. */
    bool consumeSequenceRebuilt() noexcept { return mSequenceRebuilt.exchange (false); }

    /** The audio and MIDI slot counts of the installed sequence (0 when none). Message thread. */
    int getNumAudioSlotsOfSequence() const;
    int getNumMidiSlotsOfSequence() const;

    //==============================================================================
    const juce::String getName() const override { return "Audio Graph"; }
    bool supportsDoublePrecisionProcessing() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** Stores the settings, releases the nodes when they changed, and rebuilds on this thread.
        With unchanged settings the installed sequence keeps playing until its replacement is
        ready, also while rebuilds are suspended. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    /** Releases every node; the graph renders silence until prepared again. */
    void releaseResources() override;
    /** Calls reset() on every node's processor. */
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;

    /** Audio thread. Performs the installed sequence under the callback lock; allocates nothing
        once prepared. Unprepared in realtime: silence and no MIDI. Unprepared offline (or on the
        message thread): builds first; while rebuilds are suspended it waits a bounded time for
        another thread to finish the batch, then renders silence and logs. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    using juce::AudioProcessor::processBlock;

    //==============================================================================
    /** The processors that join the graph's own buffers to its nodes. */
    class AudioGraphIOProcessor : public juce::AudioPluginInstance
    {
    public:
        enum IODeviceType
        {
            audioInputNode = 0,
            audioOutputNode = 1,
            midiInputNode = 2,
            midiOutputNode = 3
        };

        explicit AudioGraphIOProcessor (IODeviceType type);

        IODeviceType getType() const noexcept { return mType; }
        AudioProcessorGraph* getParentGraph() const noexcept { return mGraph.load (std::memory_order_relaxed); }
        /** Stores the graph and, when not null, takes the channel counts of its type from it. */
        void setParentGraph (AudioProcessorGraph* graph);

        bool isInput() const noexcept  { return mType == audioInputNode || mType == midiInputNode; }
        bool isOutput() const noexcept { return mType == audioOutputNode || mType == midiOutputNode; }

        const juce::String getName() const override;
        void fillInPluginDescription (juce::PluginDescription& description) const override;
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        /** Audio thread, inside the graph's render. */
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

        using juce::AudioPluginInstance::processBlock;

        bool supportsDoublePrecisionProcessing() const override { return false; }
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return mType == midiOutputNode; }
        bool producesMidi() const override { return mType == midiInputNode; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 0; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        const IODeviceType mType;
        /** Read by processBlock without the node's lock (see the render sequence's process op);
            only ever set to the graph that owns the node. */
        std::atomic<AudioProcessorGraph*> mGraph { nullptr };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraphIOProcessor)
    };

protected:
    /** Runs after every rebuild, on the rebuilding thread. */
    virtual void renderingSequenceRebuilt() {}

    /** Adds delta to the rebuild suspend count, never above 0: rebuilds run only at 0, so each
        negative change suspends them until a matching positive one. A positive change at 0 is
        ignored and logged, so an unmatched resume cannot suspend rebuilds for good. Returns
        whether the count is 0 afterwards. Message thread. */
    bool changeRebuildSuspendCount (int delta);
    bool areRebuildsSuspended() const noexcept { return mRebuildSuspendCount.load() != 0; }

    /** After a change of nodes or connections: when rebuilds are not suspended and the graph has
        been prepared, rebuilds at once on the message thread; elsewhere raises the flag that the
        message thread polls. Any thread; off the message thread it allocates, locks and posts
        nothing. */
    void requestRebuild();

    /** Lowers a raised rebuild request and stops polling for new ones, for an owner whose parts
        a rebuild reaches (listeners, groups) before they go. Message thread. */
    void cancelPendingRebuild() noexcept;

    /** Writes a line to the instance's log (level 0 TRACE .. 5 FOCUS). Not for the audio thread. */
    void writeToLog (int level, const juce::String& text) const;

private:
    using RenderSequenceFloat = GraphRenderSequence<float>;

    struct PrepareSettings
    {
        juce::AudioProcessor::ProcessingPrecision precision = juce::AudioProcessor::singlePrecision;
        double sampleRate = 0.0;
        int blockSize = 0;
        bool valid = false;

        bool operator== (const PrepareSettings& other) const noexcept
        {
            return precision == other.precision && sampleRate == other.sampleRate
                && blockSize == other.blockSize && valid == other.valid;
        }
    };

    friend class AudioGraphIOProcessor;
    template <typename> friend class RenderSequenceBuilder;

    /** Rebuilds on the message thread when another thread asked for it. The audio thread cannot
        post a message (on Linux that locks the message queue and writes to a socket), so the
        request is a flag, polled often enough that a rebuild follows within a few blocks. */
    class RebuildPoll : private juce::Timer
    {
    public:
        static constexpr int pollHz = 50;

        explicit RebuildPoll (AudioProcessorGraph& owner) : mOwner (owner) { startTimerHz (pollHz); }
        ~RebuildPoll() override { stopTimer(); }

        void stop() noexcept { stopTimer(); }

    private:
        void timerCallback() override;
        AudioProcessorGraph& mOwner;
    };

    /** Rebuilds when rebuilds are not suspended. Rebuilding thread. */
    void _rebuildUnlessSuspended();
    /** Releases every prepared node, in node order. Callback lock held. */
    void _unprepareAllNodes();
    /** Releases the prepared nodes that are bypassed, under the callback lock. Rebuilding thread. */
    void _unprepareBypassedNodes();
    /** Takes the installed sequence out under the callback lock; the caller deletes it. */
    std::unique_ptr<RenderSequenceFloat> _takeRenderSequence();
    /** Silence and no MIDI. */
    static void _renderSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    /** Offline and unprepared: waits a bounded time for another thread to install a sequence. */
    bool _waitForSequenceOffline();

    QRVProcessorInterface* const mLogTarget;

    std::vector<Connection> mConnections;
    juce::ReferenceCountedArray<Node> mNodes;
    std::unique_ptr<RenderSequenceFloat> mRenderSequence;
    PrepareSettings mPreparedSettings;
    std::atomic<bool> mIsPrepared { false };
    /** Mirrors mPreparedSettings.valid for readers outside the callback lock. */
    std::atomic<bool> mHasValidSettings { false };
    std::atomic<int> mRebuildSuspendCount { 0 };
    std::atomic<bool> mNodeLatencyChanged { false };
    std::atomic<bool> mSequenceRebuilt { false };
    /** Stored by each rebuild before it raises mSequenceRebuilt. */
    std::atomic<int> mSequenceLatency { 0 };
    /** Set once an offline wait timed out; cleared when a sequence is installed, so that a
        suspended batch that never ends costs one wait, not one per block. */
    std::atomic<bool> mOfflineWaitTimedOut { false };
    /** The graph's rate and block size for its nodes, stored under the topology lock by each
        preparation (before it unprepares the nodes) and each rebuild (before it prepares them).
        A node prepared without that lock (on its block's request, on the message thread, while
        a host prepares on its own thread) reads them here: a value read before a preparation
        stored its own is undone by that preparation, which then unprepares the node under its
        processor lock. */
    std::atomic<double> mNodeSampleRate { 0.0 };
    std::atomic<int> mNodeBlockSize { 0 };
    static_assert (std::atomic<double>::is_always_lock_free);
    /** Raised by requestRebuild off the message thread; the poll lowers it and rebuilds. */
    std::atomic<bool> mRebuildRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    /** Serialises rebuilds and topology changes, which may come from two threads when an offline
        render builds on its own thread. The audio thread never takes it in realtime. */
    juce::CriticalSection mTopologyLock;

    RebuildPoll mRebuildPoll { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorGraph)
};

} // namespace VarnelAudio
