/*
 * Holds audio nodes and the connections between them, and turns them into a render sequence that
 * the audio callback plays. Changes to nodes or connections are made under the topology lock and
 * end in requestRebuild, which rebuilds at once on the message thread and otherwise leaves a flag
 * for a poll. A rebuild fills a new sequence to one side and swaps it in under the callback lock,
 * which processBlock holds while rendering. Where both locks are needed the topology lock comes
 * first, and a node's processor lock last. Nothing is built until a positive sample rate and block
 * size are set.
 */
#include "engine/graph/VarnelAudioProcessorGraph.h"

#include "core/logging/QRVCoreLogSeam.h"
#include "engine/graph/VarnelGraphRenderSequence.h"
#include "engine/graph/VarnelRenderSequenceBuilder.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace VarnelAudio
{

namespace
{
    /** How long an offline render waits for a suspended batch of graph changes to finish before it
        renders silence. */
    constexpr auto offlineWaitLimit = std::chrono::milliseconds (1000);

    /** The message thread, or a thread that holds it still (a restore from a host thread does):
        the graph's changes are then carried out at once, as on the message thread. */
    bool _isMessageThread()
    {
        // Asked for without creating it, so a call from the audio thread can't bring a message
        // manager into being; with none, the answer is false.
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager != nullptr && messageManager->currentThreadHasLockedMessageManager();
    }
}

//==============================================================================
bool AudioProcessorGraph::Connection::operator< (const Connection& other) const noexcept
{
    // Orders by both nodes before either channel, so that in a sorted list the connections of one
    // node pair lie together: 1 to 2 on channel 1 comes before 1 to 3 on channel 0.
    if (source.nodeID != other.source.nodeID)
        return source.nodeID < other.source.nodeID;
    if (destination.nodeID != other.destination.nodeID)
        return destination.nodeID < other.destination.nodeID;
    if (source.channelIndex != other.source.channelIndex)
        return source.channelIndex < other.source.channelIndex;
    return destination.channelIndex < other.destination.channelIndex;
}

//==============================================================================
AudioProcessorGraph::Node::Node (NodeID id, std::unique_ptr<juce::AudioProcessor> processor) noexcept
    : nodeID (id), mProcessor (std::move (processor))
{
}

// A processor's own bypass parameter takes precedence, and any value other than 0 counts as
// bypassed; the node's flag is consulted only when there is no such parameter.
bool AudioProcessorGraph::Node::isBypassed() const noexcept
{
    if (auto* bypassParameter = mProcessor->getBypassParameter())
        return bypassParameter->getValue() != 0.0f;

    return mBypassed.load();
}

void AudioProcessorGraph::Node::setParentGraph (AudioProcessorGraph* graph) const
{
    const juce::ScopedLock processorLock (getProcessorLock());

    if (auto* ioProcessor = dynamic_cast<AudioGraphIOProcessor*> (mProcessor.get()))
        ioProcessor->setParentGraph (graph);
}

// Brings the processor to the graph's current rate and block size, once until the next unprepare.
// Callers may repeat it freely, since a node already prepared returns early; new settings
// therefore reach a node only after it has been unprepared.
void AudioProcessorGraph::Node::prepare (AudioProcessorGraph& graph)
{
    const juce::ScopedLock processorLock (getProcessorLock());

    if (mIsPrepared.load())
        return;

    // Takes the processor lock a second time, which works because juce::CriticalSection is
    // re-entrant. An I/O processor gets its channel counts here, before its prepareToPlay runs.
    setParentGraph (&graph);
    mProcessor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    // The graph's own fields are written under locks this caller may not hold.
    const double sampleRate = graph.mNodeSampleRate.load();
    const int blockSize = graph.mNodeBlockSize.load();
    mProcessor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    mProcessor->prepareToPlay (sampleRate, blockSize);
    // Set last, so that whoever reads the flag without the lock sees a prepared node only once
    // prepareToPlay has returned.
    mIsPrepared.store (true);
}

void AudioProcessorGraph::Node::unprepare()
{
    const juce::ScopedLock processorLock (getProcessorLock());

    if (! mIsPrepared.load())
        return;

    // Cleared before the resources go, the reverse of the order in prepare, so the flag never
    // claims readiness during the release.
    mIsPrepared.store (false);
    mProcessor->releaseResources();
}

//==============================================================================
AudioProcessorGraph::AudioProcessorGraph (QRVProcessorInterface* logTarget)
    : mLogTarget (logTarget)
{
}

AudioProcessorGraph::~AudioProcessorGraph()
{
    // Stops the poll first, so that no timer tick starts a rebuild on a graph that is being
    // dismantled.
    cancelPendingRebuild();

    // Nothing rebuilds while the graph is torn down.
    mHasValidSettings.store (false);
    // With this flag and mHasValidSettings both false, the requestRebuild at the end of clear
    // returns without building.
    mIsPrepared.store (false);
    _takeRenderSequence().reset();
    clear();
}

//==============================================================================
AudioProcessorGraph::Node::Ptr AudioProcessorGraph::addNode (std::unique_ptr<juce::AudioProcessor>&& processor, NodeID id)
{
    // The processor is moved from only when the Node is constructed further down, so a refused
    // call returns null and leaves ownership in the caller's pointer.
    if (processor == nullptr || processor.get() == this)
        return nullptr;

    const juce::ScopedLock topologyLock (mTopologyLock);

    for (auto* node : mNodes)
        if (node->getProcessor() == processor.get())
            return nullptr;

    // Lookups index the node list by id, so a node with any other id could never be found.
    const auto nextID = (NodeID) mNodes.size() + 1;
    // Ids are handed out in sequence from 1: a graph with three nodes accepts only id 4.
    if (id != nextID)
    {
        writeToLog (3, "Graph refused node id " + juce::String (id) + ": the next node id is " + juce::String (nextID) + ".");
        return nullptr;
    }

    processor->setPlayHead (getPlayHead());
    Node::Ptr node (new Node (id, std::move (processor)));

    {
        // The topology lock keeps out other changes, while the callback lock keeps the audio
        // thread from walking or rendering the list as it grows.
        const juce::ScopedLock callbackLock (getCallbackLock());
        mNodes.add (node);
    }

    // Gives an I/O processor its channel counts straight away; without them canConnectChannels
    // would refuse audio connections to it until the node was next prepared.
    node->setParentGraph (this);
    requestRebuild();
    return node;
}

// The id is the list position plus one, so id 1 reads index 0 and no search is needed. This holds
// only while nodes are appended and never taken out singly. An unknown id yields null.
AudioProcessorGraph::Node* AudioProcessorGraph::getNodeForId (NodeID id) const noexcept
{
    const auto index = id - 1; // id 0 wraps to a position no graph has
    return index < (NodeID) mNodes.size() ? mNodes.getObjectPointerUnchecked ((int) index) : nullptr;
}

void AudioProcessorGraph::clear()
{
    const juce::ScopedLock topologyLock (mTopologyLock);

    if (mNodes.isEmpty())
        return;

    {
        // Held over both lists, so the audio thread can't render between the loss of the
        // connections and the loss of the nodes.
        const juce::ScopedLock callbackLock (getCallbackLock());

        mConnections.clear();
        mConnections.shrink_to_fit();

        for (int i = mNodes.size(); --i >= 0;)
            mNodes.remove (i);

        mNodes.minimiseStorageOverheads();
    }

    requestRebuild();
}

//==============================================================================
bool AudioProcessorGraph::canConnectChannels (const Connection& connection) const
{
    const juce::ScopedLock topologyLock (mTopologyLock);

    const auto& [source, destination] = connection;
    auto* sourceNode = getNodeForId (source.nodeID);
    auto* destinationNode = getNodeForId (destination.nodeID);

    // Unknown nodes must be ruled out before their processors are read below; a node is also
    // barred from feeding itself.
    if (sourceNode == nullptr || destinationNode == nullptr || sourceNode == destinationNode)
        return false;

    if (source.isMIDI() != destination.isMIDI() || source.channelIndex < 0 || destination.channelIndex < 0)
        return false;

    const auto& sourceProcessor = *sourceNode->getProcessor();
    const auto& destinationProcessor = *destinationNode->getProcessor();

    // Audio channels are checked against the source's outputs and the destination's inputs,
    // counted from 0: with two channels, 0 and 1 pass and 2 is refused. A MIDI end has no channel
    // count to check, only whether the processor produces or accepts MIDI.
    if (source.isMIDI() ? ! sourceProcessor.producesMidi()
                        : source.channelIndex >= sourceProcessor.getTotalNumOutputChannels())
        return false;

    if (destination.isMIDI() ? ! destinationProcessor.acceptsMidi()
                             : destination.channelIndex >= destinationProcessor.getTotalNumInputChannels())
        return false;

    // A link names the far node, the far channel and then the near channel. An identical link
    // already among the source's outputs makes the connection a duplicate, which is refused.
    const Node::Link link { destinationNode, destination.channelIndex, source.channelIndex };
    const auto& outputs = sourceNode->mOutputs;
    return std::find (outputs.begin(), outputs.end(), link) == outputs.end();
}

bool AudioProcessorGraph::addGraphConnection (const Connection& connection)
{
    const juce::ScopedLock topologyLock (mTopologyLock);

    if (! canConnectChannels (connection))
        return false;

    auto* sourceNode = getNodeForId (connection.source.nodeID);
    auto* destinationNode = getNodeForId (connection.destination.nodeID);

    // One connection is recorded three times: in the source's outputs, in the destination's inputs
    // with the channels mirrored, and in mConnections. Node 1 channel 0 to node 3 channel 1 gives
    // node 1 the link {node 3, 1, 0} and node 3 the link {node 1, 0, 1}. Removal has to undo all
    // three.
    sourceNode->mOutputs.push_back ({ destinationNode, connection.destination.channelIndex, connection.source.channelIndex });
    destinationNode->mInputs.push_back ({ sourceNode, connection.source.channelIndex, connection.destination.channelIndex });
    mConnections.push_back (connection);

    requestRebuild();
    return true;
}

bool AudioProcessorGraph::removeGraphConnection (const Connection& connection)
{
    const juce::ScopedLock topologyLock (mTopologyLock);

    auto* sourceNode = getNodeForId (connection.source.nodeID);
    auto* destinationNode = getNodeForId (connection.destination.nodeID);

    if (sourceNode == nullptr || destinationNode == nullptr)
        return false;

    // Rebuilt with the same field order as in addGraphConnection, because the entries are found by
    // comparing whole links. The source's output list decides whether the connection exists; if it
    // isn't there, nothing is changed and no rebuild is requested.
    const Node::Link outputLink { destinationNode, connection.destination.channelIndex, connection.source.channelIndex };
    const Node::Link inputLink { sourceNode, connection.source.channelIndex, connection.destination.channelIndex };

    auto& outputs = sourceNode->mOutputs;
    if (std::find (outputs.begin(), outputs.end(), outputLink) == outputs.end())
        return false;

    outputs.erase (std::remove (outputs.begin(), outputs.end(), outputLink), outputs.end());

    auto& inputs = destinationNode->mInputs;
    inputs.erase (std::remove (inputs.begin(), inputs.end(), inputLink), inputs.end());

    if (const auto found = std::find (mConnections.begin(), mConnections.end(), connection); found != mConnections.end())
        mConnections.erase (found);

    requestRebuild();
    return true;
}

std::vector<AudioProcessorGraph::Connection> AudioProcessorGraph::getConnections() const
{
    const juce::ScopedLock topologyLock (mTopologyLock);

    // Sorts a copy, so mConnections keeps the order in which connections were added; std::unique
    // needs the sort, as it drops only neighbouring equals.
    auto connections = mConnections;
    std::sort (connections.begin(), connections.end());
    connections.erase (std::unique (connections.begin(), connections.end()), connections.end());
    return connections;
}

//==============================================================================
void AudioProcessorGraph::buildRenderingSequence()
{
    // Held for the whole rebuild, so nodes and connections can't change while the builder reads
    // them, and two rebuilds can't overlap.
    const juce::ScopedLock topologyLock (mTopologyLock);

    const double sampleRate = getSampleRate();
    const int blockSize = getBlockSize();

    // Never prepared: there is nothing to prepare the nodes for.
    if (sampleRate <= 0.0 || blockSize <= 0)
        return;

    // Published before the loop below, since Node::prepare takes its rate and block size from
    // these two atomics.
    mNodeSampleRate.store (sampleRate);
    mNodeBlockSize.store (blockSize);

    // Bypassed nodes stay unprepared, and nodes prepared earlier are skipped, so a rebuild after
    // one new connection doesn't restart the processors already running.
    for (auto* node : mNodes)
        if (! node->isPrepared() && ! node->isBypassed())
            node->prepare (*this);

    // The builder does its work in its constructor, filling the new sequence while the old one
    // goes on playing. The buffers are sized next, before the swap, so that the audio thread never
    // meets a sequence without them.
    auto sequence = std::make_unique<RenderSequenceFloat>();
    RenderSequenceBuilder<RenderSequenceFloat> builder (*this, *sequence);
    sequence->prepareBuffersForBlockSize (blockSize);

    {
        // The one moment the audio thread may wait for: a pointer swap.
        const juce::ScopedLock callbackLock (getCallbackLock());
        std::swap (mRenderSequence, sequence);
        mIsPrepared.store (true);
    }

    // The builder set JUCE's latency, which only rebuilds write, under the topology lock.
    mSequenceLatency.store (getLatencySamples());

    // A sequence is in place again, so a later offline render may once more wait the full limit.
    mOfflineWaitTimedOut.store (false);

    // Has to follow the swap: until then the retired sequence could still be rendering a node that
    // has since been bypassed.
    _unprepareBypassedNodes();

    mSequenceRebuilt.store (true);
    renderingSequenceRebuilt();
    // Cleared after the call above, so during renderingSequenceRebuilt the flag still shows
    // whether a node's latency had changed.
    mNodeLatencyChanged.store (false);

    // `sequence` now holds the retired one, deleted here, off the audio thread.
}

void AudioProcessorGraph::_rebuildUnlessSuspended()
{
    if (! areRebuildsSuspended())
        buildRenderingSequence();
}

// A request made while rebuilds are suspended, or before there are settings to build with, is
// dropped and not queued. The end of a suspended batch must therefore bring its own rebuild, and
// prepareToPlay builds for everything added before it.
void AudioProcessorGraph::requestRebuild()
{
    if (areRebuildsSuspended() || ! (mHasValidSettings.load() || mIsPrepared.load()))
        return;

    if (_isMessageThread())
        _rebuildUnlessSuspended();
    else
        mRebuildRequested.store (true);
}

void AudioProcessorGraph::cancelPendingRebuild() noexcept
{
    mRebuildPoll.stop();
    mRebuildRequested.store (false);
}

void AudioProcessorGraph::RebuildPoll::timerCallback()
{
    // exchange reads and clears the flag in one step, so many requests between two ticks cost one
    // rebuild, and a request arriving during that rebuild is kept for the next tick.
    if (mOwner.mRebuildRequested.exchange (false))
        mOwner._rebuildUnlessSuspended();
}

// The count is zero or negative: a negative delta suspends, a positive one resumes. From -2, a
// delta of 1 gives -1 and returns false; another gives 0 and returns true, telling the caller that
// the outermost batch has ended. No rebuild happens here.
bool AudioProcessorGraph::changeRebuildSuspendCount (int delta)
{
    const int count = mRebuildSuspendCount.load();

    if (delta > 0 && count >= 0)
    {
        writeToLog (3, "Graph rebuilds resumed without a matching suspension; the resume is ignored.");
        return true;
    }

    // Capped at 0, so a resume larger than the open suspensions can't leave a positive count that
    // would swallow the next suspension.
    const int newCount = std::min (0, count + delta);
    mRebuildSuspendCount.store (newCount);
    return newCount == 0;
}

// The callback lock keeps the sequence from being swapped out and deleted during the read; with
// none installed the result is 0.
int AudioProcessorGraph::getNumAudioSlotsOfSequence() const
{
    const juce::ScopedLock callbackLock (getCallbackLock());
    return mRenderSequence != nullptr ? mRenderSequence->getNumAudioSlots() : 0;
}

int AudioProcessorGraph::getNumMidiSlotsOfSequence() const
{
    const juce::ScopedLock callbackLock (getCallbackLock());
    return mRenderSequence != nullptr ? mRenderSequence->getNumMidiSlots() : 0;
}

void AudioProcessorGraph::writeToLog (int level, const juce::String& text) const
{
    QRVCoreLogSeam::write (mLogTarget, level, text);
}

//==============================================================================
void AudioProcessorGraph::prepareToPlay (double sampleRate, int blockSize)
{
    // A rebuild running on another thread finishes with the settings it started with first.
    const juce::ScopedLock topologyLock (mTopologyLock);
    // Declared outside the callback lock's scope, so the old sequence is freed after that lock is
    // released and the audio thread doesn't wait for the deallocation.
    std::unique_ptr<RenderSequenceFloat> retired;

    {
        const juce::ScopedLock callbackLock (getCallbackLock());

        setRateAndBufferSizeDetails (sampleRate, blockSize);
        // Stored here as well as in buildRenderingSequence, because a suspended rebuild doesn't
        // run and a node prepared on its own in the meantime still needs the new values.
        mNodeSampleRate.store (sampleRate);
        mNodeBlockSize.store (blockSize);
        const PrepareSettings newSettings { getProcessingPrecision(), sampleRate, blockSize, true };

        if (! (mPreparedSettings == newSettings))
        {
            mPreparedSettings.valid = false;
            mIsPrepared.store (false);
            // Every node has to be unprepared, or Node::prepare would return early and leave it at
            // the old rate and block size.
            _unprepareAllNodes();
            mPreparedSettings = newSettings;

            // Sized for the old settings: it must not play again.
            retired = std::move (mRenderSequence);
        }

        // With unchanged settings the installed sequence stays valid and keeps playing until the
        // rebuild below (or the end of a suspended batch) replaces it.
        mHasValidSettings.store (true);
    }

    retired.reset();
    _rebuildUnlessSuspended();
}

// Nodes, connections and the sequence object all survive; only the prepared state and the buffers
// are given up. A pending request is withdrawn too, so the poll doesn't prepare the nodes again
// right after their release.
void AudioProcessorGraph::releaseResources()
{
    const juce::ScopedLock callbackLock (getCallbackLock());

    mRebuildRequested.store (false);
    mPreparedSettings.valid = false;
    mHasValidSettings.store (false);
    mIsPrepared.store (false);
    _unprepareAllNodes();

    if (mRenderSequence != nullptr)
        mRenderSequence->shrinkBuffers();
}

void AudioProcessorGraph::reset()
{
    const juce::ScopedLock callbackLock (getCallbackLock());

    for (auto* node : mNodes)
        node->getProcessor()->reset();
}

// Passes the mode on to the nodes under the callback lock, so it can't change in the middle of a
// block.
void AudioProcessorGraph::setNonRealtime (bool isNonRealtime) noexcept
{
    const juce::ScopedLock callbackLock (getCallbackLock());

    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    for (auto* node : mNodes)
        node->getProcessor()->setNonRealtime (isNonRealtime);
}

void AudioProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const bool nonRealtime = isNonRealtime();

    // An unprepared graph is built on the spot only for an offline render or on the message
    // thread; a realtime audio thread goes on to silence instead. This comes before the callback
    // lock is taken, because a rebuild takes the topology lock first and the reverse order could
    // deadlock.
    if (! mIsPrepared.load() && (nonRealtime || _isMessageThread()))
    {
        _rebuildUnlessSuspended();

        if (nonRealtime && ! _waitForSequenceOffline())
        {
            _renderSilence (buffer, midi);
            return;
        }
    }

    const juce::ScopedLock callbackLock (getCallbackLock());

    // Checked again under the lock, as another thread may have released or re-prepared the graph
    // since the first test.
    if (mIsPrepared.load() && mRenderSequence != nullptr)
        mRenderSequence->perform (buffer, midi, getPlayHead());
    else
        _renderSilence (buffer, midi);
}

// Returns whether a sequence is ready, sleeping in 1 ms steps for at most 1000 ms. After one
// timeout the later blocks return false at once: ten blocks rendered during a stuck batch cost
// about one second, not ten. The next successful rebuild restores the waiting.
bool AudioProcessorGraph::_waitForSequenceOffline()
{
    // Only another thread can end a suspended batch; the message thread would wait for itself.
    if (mIsPrepared.load() || mOfflineWaitTimedOut.load() || _isMessageThread())
        return mIsPrepared.load();

    const auto deadline = std::chrono::steady_clock::now() + offlineWaitLimit;

    while (! mIsPrepared.load())
    {
        // The batch has ended but nothing rebuilt for us (the graph was released meanwhile).
        if (! areRebuildsSuspended())
        {
            _rebuildUnlessSuspended();
            if (mIsPrepared.load())
                break;
        }

        if (std::chrono::steady_clock::now() >= deadline)
        {
            mOfflineWaitTimedOut.store (true);
            writeToLog (3, "Offline render: the graph stayed unprepared while its rebuilds were suspended; "
                           "rendering silence.");
            return false;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

void AudioProcessorGraph::_renderSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    // The buffer arrives holding the host's input, which would pass through to the output if it
    // were left alone.
    buffer.clear();
    midi.clear();
}

void AudioProcessorGraph::_unprepareAllNodes()
{
    for (auto* node : mNodes)
        node->unprepare();
}

// Leaves nodes that are switched on untouched; the bypassed ones are prepared again by
// Node::prepare when they return to use.
void AudioProcessorGraph::_unprepareBypassedNodes()
{
    // The owner switches a node on under this lock, preparing it before it clears its bypass:
    // read without the lock, a node half-way through that looks prepared and bypassed, and would
    // be released after the switch, to play on unprepared.
    const juce::ScopedLock callbackLock (getCallbackLock());

    for (auto* node : mNodes)
        if (node->isPrepared() && node->isBypassed())
            node->unprepare();
}

// Only the pointer move happens under the lock; the caller destroys the sequence after the lock is
// gone. Afterwards mRenderSequence is null, which processBlock renders as silence.
std::unique_ptr<AudioProcessorGraph::RenderSequenceFloat> AudioProcessorGraph::_takeRenderSequence()
{
    const juce::ScopedLock callbackLock (getCallbackLock());
    return std::move (mRenderSequence);
}

//==============================================================================
AudioProcessorGraph::AudioGraphIOProcessor::AudioGraphIOProcessor (IODeviceType type)
    : mType (type)
{
}

const juce::String AudioProcessorGraph::AudioGraphIOProcessor::getName() const
{
    switch (mType)
    {
        case audioInputNode:  return "Audio Input";
        case audioOutputNode: return "Audio Output";
        case midiInputNode:   return "MIDI Input";
        case midiOutputNode:  return "MIDI Output";
    }

    return {};
}

// Mirrors the graph's own channels: in a stereo graph the input node has 0 inputs and 2 outputs,
// the output node 2 inputs and 0 outputs, and the MIDI nodes no audio channels. It runs when the
// node is added and at each preparation, so a changed layout is picked up then. A null graph only
// detaches, leaving the channel counts as they were.
void AudioProcessorGraph::AudioGraphIOProcessor::setParentGraph (AudioProcessorGraph* graph)
{
    mGraph.store (graph, std::memory_order_relaxed);

    if (graph == nullptr)
        return;

    const int graphIns = graph->getTotalNumInputChannels();
    const int graphOuts = graph->getTotalNumOutputChannels();

    switch (mType)
    {
        case audioInputNode:  setPlayConfigDetails (0, graphIns, getSampleRate(), getBlockSize()); break;
        case audioOutputNode: setPlayConfigDetails (graphOuts, 0, getSampleRate(), getBlockSize()); break;
        case midiInputNode:
        case midiOutputNode:  setPlayConfigDetails (0, 0, getSampleRate(), getBlockSize()); break;
    }

    updateHostDisplay();
}

void AudioProcessorGraph::AudioGraphIOProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    const auto name = getName();

    // Wraps as the 32-bit arithmetic of the description format does.
    juce::uint32 hashBits = 0;
    // Each step multiplies by 31 and adds the character: "Au" gives 65, then 31 * 65 + 117 = 2132.
    // The id depends on the name alone, so renaming a node type would change its uniqueId.
    for (auto character = name.getCharPointer(); ! character.isEmpty(); ++character)
        hashBits = 31u * hashBits + (juce::uint32) *character;
    const auto hash = (int) hashBits;

    description.name = name;
    description.descriptiveName = name;
    description.category = "I/O devices";
    description.pluginFormatName = "Internal";
    description.manufacturerName = "JUCE";
    description.version = "1.0";
    description.isInstrument = false;
    description.uniqueId = hash;
    description.deprecatedUid = hash;

    description.numInputChannels = getTotalNumInputChannels();
    description.numOutputChannels = getTotalNumOutputChannels();

    auto* graph = getParentGraph();

    // The node's own counts date from the last setParentGraph, so the side facing the graph is
    // read from the graph itself.
    if (graph != nullptr && mType == audioOutputNode)
        description.numInputChannels = graph->getTotalNumOutputChannels();

    if (graph != nullptr && mType == audioInputNode)
        description.numOutputChannels = graph->getTotalNumInputChannels();
}

// Moves data between the graph's outer buffers, held by the sequence, and the node's buffer. It
// reads the sequence pointer without locking, relying on the callback lock that the graph's
// processBlock holds around perform.
void AudioProcessorGraph::AudioGraphIOProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto* graph = getParentGraph();
    auto* sequence = graph != nullptr ? graph->mRenderSequence.get() : nullptr;
    if (sequence == nullptr)
        return;

    const int numSamples = buffer.getNumSamples();

    switch (mType)
    {
        case audioInputNode:
            if (auto* input = sequence->getCurrentInputBuffer())
            {
                // With a mono host block and a two-channel node buffer this is 1: channel 0 is
                // copied and channel 1 cleared below.
                const int numChannels = std::min (input->getNumChannels(), buffer.getNumChannels());

                for (int channel = 0; channel < numChannels; ++channel)
                    buffer.copyFrom (channel, 0, *input, channel, 0, numSamples);

                // A host block narrower than the graph's input leaves the other channels silent,
                // not holding whatever their slots held before.
                for (int channel = numChannels; channel < buffer.getNumChannels(); ++channel)
                    juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);
            }
            break;

        case audioOutputNode:
            // A buffer marked as cleared holds only zeros, so adding it would change nothing.
            if (! buffer.hasBeenCleared())
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    sequence->addToOutputChannel (channel, buffer.getReadPointer (channel), numSamples);
            break;

        case midiInputNode:
            // Events are merged with those already present, keeping their sample positions, since
            // the last argument is the offset added to them.
            if (auto* input = sequence->getCurrentMidiInput())
                midi.addEvents (*input, 0, numSamples, 0);
            break;

        case midiOutputNode:
            sequence->getMidiOutputBuffer().addEvents (midi, 0, numSamples, 0);
            break;
    }
}

} // namespace VarnelAudio
