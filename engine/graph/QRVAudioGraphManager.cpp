/*
 * Edits the audio graph's connections and bypass states while keeping the nodes' own records in
 * step, and saves and restores the wiring as a tree. Connection edits pass through one adding and
 * one removing method, which tell the nodes only of changes the graph accepted. A restore suspends
 * rebuilds, replaces the wiring, falls back to the default stereo wiring when the result does not
 * fit, reapplies the bypass states and only then lets rebuilds resume. Graph listeners are called
 * once a new rendering sequence is in place.
 */
#include "engine/graph/QRVAudioGraphManager.h"

#include "definitions/PresetSectionStrings.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/node/QRVProcessorNodeBase.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
    using Connection = VarnelAudio::AudioProcessorGraph::Connection;

    // Has two uses: getNodeName returning this text is taken to mean an unknown node id, and the
    // same text is saved in place of a channel name that cannot be found.
    const juce::String& errorText = QRVNodeDefines::UNKNOWN_NODE_NAME;

    bool _isEffectNode (int nodeId)
    {
        return nodeId == QRVNodeDefines::EFFECT_NODE_ID;
    }

    /** The effect's node names its channels; the I/O nodes use decimal numbers. */
    juce::String _getChannelName (int nodeId, int channel, const std::map<int, juce::String>& effectNames)
    {
        if (_isEffectNode (nodeId))
        {
            const auto found = effectNames.find (channel);
            // A channel the map lacks is saved as the error text rather than dropped, so the link
            // still gets its child in the tree.
            return found != effectNames.end() ? found->second : errorText;
        }

        return QRVNodeDefines::getNodeName (nodeId) != errorText ? juce::String (channel) : errorText;
    }

    /** Leading decimal digits, as atoi reads them (0 without digits), limited to the int range.
        -1 for a channel name of the effect's node that its map lacks. */
    int _readChannel (int nodeId, const juce::String& text, const std::map<juce::String, int>& effectIDs)
    {
        if (_isEffectNode (nodeId))
        {
            const auto found = effectIDs.find (text);
            return found != effectIDs.end() ? found->second : -1;
        }

        if (QRVNodeDefines::getNodeName (nodeId) == errorText)
            return -1;

        // A text of "-1" gives the same value as a failed lookup, and _applyConnectionsTree treats
        // both as unreadable.
        const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
        // Where long has 64 bits, a bare cast would turn 4294967296 into 0, which is a real
        // channel; limited first, it becomes 2147483647.
        return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
    }
}

//==============================================================================
QRVAudioGraphManager::QRVAudioGraphManager (QRVProcessorInterface* processorInterface)
    : VarnelAudio::AudioProcessorGraph (processorInterface),
      QRVProcessorAccess (processorInterface)
{
}

QRVAudioGraphManager::~QRVAudioGraphManager()
{
    // No rebuild may reach the listeners or the groups once they start to go.
    cancelPendingRebuild();
}

void QRVAudioGraphManager::prepareToPlay (double sampleRate, int blockSize)
{
    VarnelAudio::AudioProcessorGraph::prepareToPlay (sampleRate, blockSize);
    // Set only after the base has prepared the graph: until then setNodeBypassed records the state
    // but neither prepares nor releases a node by itself.
    mGraphPrepared.store (true);
}

//==============================================================================
QRVProcessorNodeBase* QRVAudioGraphManager::getNodeProcessor (int nodeId)
{
    auto* node = getNodeForId ((NodeID) nodeId);
    // Null stands both for an id without a node and for a node whose processor is of another kind,
    // so callers need a single check.
    return node != nullptr ? dynamic_cast<QRVProcessorNodeBase*> (node->getProcessor()) : nullptr;
}

juce::Array<QRVNodeInterface*> QRVAudioGraphManager::getNodeProcessors()
{
    juce::Array<QRVNodeInterface*> processors;

    // Processors of other kinds are left out, so the array may be shorter than getNumNodes() and
    // its indices are not the graph's.
    for (int i = 0; i < getNumNodes(); ++i)
        if (auto* processor = dynamic_cast<QRVProcessorNodeBase*> (getNode (i)->getProcessor()))
            processors.add (processor);

    return processors;
}

//==============================================================================
Connection QRVAudioGraphManager::_makeConnection (int sourceNode, int sourceChannel,
                                                  int destinationNode, int destinationChannel) noexcept
{
    return { { (NodeID) sourceNode, sourceChannel }, { (NodeID) destinationNode, destinationChannel } };
}

void QRVAudioGraphManager::createAndAddConnection (int sourceNode, int sourceChannel,
                                                   int destinationNode, int destinationChannel, bool stereo)
{
    _addConnectionAndUpdateDestinationNode (_makeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel));

    // The second wire takes the next channel on both sides: 0 to 2 also gives 1 to 3. Each wire is
    // added by itself, so the graph may refuse one and keep the other.
    if (stereo)
        _addConnectionAndUpdateDestinationNode (_makeConnection (sourceNode, sourceChannel + 1, destinationNode, destinationChannel + 1));
}

void QRVAudioGraphManager::findAndRemoveConnection (int sourceNode, int sourceChannel,
                                                    int destinationNode, int destinationChannel, bool stereo)
{
    _removeConnectionAndUpdateDestinationNode (_makeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel));

    // The second channel is tried whether or not the first wire was there to remove.
    if (stereo)
        _removeConnectionAndUpdateDestinationNode (_makeConnection (sourceNode, sourceChannel + 1, destinationNode, destinationChannel + 1));
}

bool QRVAudioGraphManager::connectionExists (int sourceNode, int sourceChannel,
                                             int destinationNode, int destinationChannel) const
{
    // The binary search relies on getConnections() giving a list sorted by Connection's own order.
    // In an unsorted list an existing wire could be missed, and _applyConnectionsTree would then
    // take a good tree for a damaged one.
    const auto connections = getConnections();
    return std::binary_search (connections.begin(), connections.end(),
                               _makeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel));
}

bool QRVAudioGraphManager::sourceHasConnectionToDestination (int sourceNode, int destinationNode) const
{
    auto* source = getNodeForId ((NodeID) sourceNode);
    auto* destination = getNodeForId ((NodeID) destinationNode);

    if (source == nullptr || destination == nullptr)
        return false;

    // One link on any channel is enough. The links are the graph's own, compared by node pointer,
    // not the records the nodes keep.
    const auto& outputs = source->getOutputs();
    return std::any_of (outputs.begin(), outputs.end(), [destination] (const Node::Link& link)
    {
        return link.otherNode == destination;
    });
}

bool QRVAudioGraphManager::destinationContainsAnyConnections (int destinationNode, int destinationChannel) const
{
    auto* node = getNodeForId ((NodeID) destinationNode);
    auto* processor = node != nullptr ? dynamic_cast<QRVProcessorNodeBase*> (node->getProcessor()) : nullptr;

    if (processor == nullptr)
        return false;

    // Answers from the node's own channel records instead of the graph's list, so it is right only
    // as long as the node has been told of each accepted change through connectionChanged.
    const auto& details = processor->getInputChannelDetails();
    // The range check comes first, so a negative channel or one past the node's inputs gives false
    // instead of reading outside the records.
    return juce::isPositiveAndBelow (destinationChannel, (int) details.size())
        && details[(size_t) destinationChannel].connected;
}

void QRVAudioGraphManager::removeAllConnectionsToDestination (int destinationNode, int destinationChannel)
{
    // Removing inside the loop relies on getConnections() giving a separate copy: walking the
    // graph's live list would leave the iterator invalid after the first removal.
    for (const auto& connection : getConnections())
        if (connection.destination.nodeID == (NodeID) destinationNode && connection.destination.channelIndex == destinationChannel)
            _removeConnectionAndUpdateDestinationNode (connection);
}

int QRVAudioGraphManager::getSourceNodeToDestination (int destinationNode, int destinationChannel) const
{
    // The first match in list order wins, so an input fed by several sources reports just one of
    // them; -1 means that nothing feeds it.
    for (const auto& connection : getConnections())
        if (connection.destination.nodeID == (NodeID) destinationNode && connection.destination.channelIndex == destinationChannel)
            return (int) connection.source.nodeID;

    return -1;
}

//==============================================================================
void QRVAudioGraphManager::_addConnectionAndUpdateDestinationNode (const Connection& connection)
{
    // A refused connection is no connection: the nodes' bookkeeping must keep matching the graph.
    if (addGraphConnection (connection))
        _tellNodesOfConnectionChange (connection, QRVAddOrRemove::add);
}

void QRVAudioGraphManager::_removeConnectionAndUpdateDestinationNode (const Connection& connection)
{
    // The nodes are told only when the graph did remove the wire, so asking for one that is not
    // there leaves their records alone.
    if (removeGraphConnection (connection))
        _tellNodesOfConnectionChange (connection, QRVAddOrRemove::remove);
}

void QRVAudioGraphManager::_tellNodesOfConnectionChange (const Connection& connection, QRVAddOrRemove operation)
{
    const auto& [source, destination] = connection;

    // Nodes are not told of MIDI links, whose channel index is no audio channel number and would
    // not fit their per-channel records.
    if (destination.isMIDI())
        return;

    // Each end hears its own channel and the address of the far end. For a wire from node 1
    // channel 0 to node 2 channel 1, the source is told output 0 and {2, 1}, the destination input
    // 1 and {1, 0}. An end whose processor is of another kind is skipped, and the other is still
    // told.
    if (auto* processor = getNodeProcessor ((int) source.nodeID))
        processor->connectionChanged (QRVInputOutput::output, operation, source.channelIndex,
                                      { (int) destination.nodeID, destination.channelIndex });

    if (auto* processor = getNodeProcessor ((int) destination.nodeID))
        processor->connectionChanged (QRVInputOutput::input, operation, destination.channelIndex,
                                      { (int) source.nodeID, source.channelIndex });
}

//==============================================================================
void QRVAudioGraphManager::setNodeBypassed (int nodeId, bool bypassed)
{
    auto* node = getNodeForId ((NodeID) nodeId);
    if (node == nullptr)
        return;

    auto* processor = node->getProcessor();
    auto* nodeProcessor = dynamic_cast<QRVProcessorNodeBase*> (processor);

    // Written before the early return below, because getNodeBypassed reads this property: the tree
    // must hold the wanted state even when the graph's node already has it. With no undo manager
    // passed, the write is not an undo step.
    if (nodeProcessor != nullptr && nodeProcessor->getStateTree().isValid())
        nodeProcessor->getStateTree().setProperty (QRVNodeBasePropertyIdentifiers[0], bypassed, nullptr);

    // A repeated call ends here, so it neither prepares the node again nor notifies the host a
    // second time.
    if (node->isBypassed() == bypassed)
        return;

    // No render may see the node half-way between its states.
    const juce::ScopedLock callbackLock (getCallbackLock());

    // The processor's own flag counts where there is one; the graph node's flag stands in for
    // processors of other kinds.
    const bool processorPrepared = nodeProcessor != nullptr ? nodeProcessor->isPrepared() : node->isPrepared();

    // Releases only a prepared node and prepares only an unprepared one. Before the graph's own
    // prepareToPlay neither branch runs, and only the states below change.
    if (bypassed && mGraphPrepared.load() && processorPrepared)
        releaseNode (nodeId);
    else if (! bypassed && mGraphPrepared.load() && ! processorPrepared)
        prepareNode (nodeId);

    // JUCE gives null here for a processor without a bypass parameter of its own. The value is
    // normalised, so 1 is bypassed and 0 is active.
    if (auto* bypassParameter = processor->getBypassParameter())
        bypassParameter->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

    if (nodeProcessor != nullptr)
        nodeProcessor->setBypassState (bypassed);

    // This is the flag the early return compares with; left unset, each repeated call would go
    // through the whole change again.
    node->setBypassed (bypassed);
}

bool QRVAudioGraphManager::getNodeBypassed (int nodeId) const
{
    auto* node = getNodeForId ((NodeID) nodeId);
    auto* processor = node != nullptr ? dynamic_cast<QRVProcessorNodeBase*> (node->getProcessor()) : nullptr;

    // Reads the stored property rather than the graph node's flag, so the two may differ until
    // setNodeBypassed brings them together. A missing property, an unknown id and a processor of
    // another kind all read as not bypassed.
    return processor != nullptr && (bool) processor->getStateTree().getProperty (QRVNodeBasePropertyIdentifiers[0], false);
}

void QRVAudioGraphManager::prepareNode (int nodeId)
{
    if (auto* node = getNodeForId ((NodeID) nodeId))
        node->prepare (*this);
}

void QRVAudioGraphManager::releaseNode (int nodeId)
{
    if (auto* node = getNodeForId ((NodeID) nodeId))
        node->unprepare();
}

//==============================================================================
QRVProcessorGroup* QRVAudioGraphManager::getProcessorGroup (int index)
{
    return mProcessorGroups[index];
}

QRVProcessorGroupBank* QRVAudioGraphManager::getProcessorGroupBank (int index)
{
    return mProcessorGroupBanks[index];
}

//==============================================================================
juce::ValueTree QRVAudioGraphManager::getConnectionsValueTree (juce::String type)
{
    // A juce::Identifier must not be empty, so an empty type falls back to the preset section's
    // name.
    juce::ValueTree tree (juce::Identifier (type.isNotEmpty() ? type : PresetSectionStrings[5]));

    for (const auto& connection : getConnections())
    {
        const int sourceNode = (int) connection.source.nodeID;
        const int destinationNode = (int) connection.destination.nodeID;

        juce::ValueTree child (CONNECTION_IDENTIFIER);
        child.setProperty (SOURCE_NODE_IDENTIFIER, QRVNodeDefines::getNodeName (sourceNode), nullptr);
        // A source's channel is one of its outputs and a destination's one of its inputs, hence
        // the two maps. _applyConnectionsTree uses the reverse maps in the same roles, and both
        // sides must change together or saved wires will not come back as they were.
        child.setProperty (SOURCE_CHANNEL_IDENTIFIER,
                           _getChannelName (sourceNode, connection.source.channelIndex, QRVTiravoNodeInfo::OutputIDToNameMap), nullptr);
        child.setProperty (DESTINATION_NODE_IDENTIFIER, QRVNodeDefines::getNodeName (destinationNode), nullptr);
        child.setProperty (DESTINATION_CHANNEL_IDENTIFIER,
                           _getChannelName (destinationNode, connection.destination.channelIndex, QRVTiravoNodeInfo::InputIDToNameMap), nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void QRVAudioGraphManager::setConnectionsValueTree (juce::ValueTree tree)
{
    // Keeps a rebuild from running on half-replaced wiring. The suspension is counted, so the
    // matching call at the end must be reached on every path: do not return early in between.
    setRebuildGraphOnChange (false);

    _removeAllConnections();

    juce::String problem;

    // The tests run in order and stop at the first problem. _applyConnectionsTree makes the wires
    // as it is tested, and _hasDefaultAudioWiring then judges the graph it left: a tree that swaps
    // left and right is read whole but still rejected.
    if (! tree.isValid())
        problem = "is missing";
    else if (! tree.getChildWithName (CONNECTION_IDENTIFIER).isValid())
        problem = "is empty";
    else if (! _applyConnectionsTree (tree))
        problem = "could not be read whole";
    else if (! _hasDefaultAudioWiring())
        problem = "leaves an output channel without its own source";

    // A plug-in that loads an old or damaged state must still make sound.
    if (problem.isNotEmpty())
    {
        writeToLog (3, "The connections tree " + problem + "; the default stereo wiring is used instead.");
        // The rejected tree may have made some of its wires already; they must go first, or they
        // would stay beside the default ones.
        _removeAllConnections();
        _connectDefaultStereoWiring();
    }

    // Brings each graph node into line with its stored bypass state; nodes that already agree
    // return early. This happens before rebuilds resume, so that the rebuild finds the final
    // states.
    for (auto* processor : getNodeProcessors())
        setNodeBypassed (processor->getNodeID(), getNodeBypassed (processor->getNodeID()));

    setRebuildGraphOnChange (true);
}

bool QRVAudioGraphManager::_applyConnectionsTree (const juce::ValueTree& tree)
{
    // One bad child does not stop the reading, but the false it leaves makes
    // setConnectionsValueTree discard the wires of the good ones too.
    bool readWhole = true;

    for (const auto& child : tree)
    {
        // Children of other types are passed over without counting as damage.
        if (! child.hasType (CONNECTION_IDENTIFIER))
            continue;

        const int sourceNode = QRVNodeDefines::getNodeID (child[SOURCE_NODE_IDENTIFIER].toString());
        const int destinationNode = QRVNodeDefines::getNodeID (child[DESTINATION_NODE_IDENTIFIER].toString());

        if (sourceNode < 0 || destinationNode < 0)
        {
            readWhole = false;
            continue;
        }

        const int sourceChannel = _readChannel (sourceNode, child[SOURCE_CHANNEL_IDENTIFIER].toString(), QRVTiravoNodeInfo::OutputNameToIDMap);
        const int destinationChannel = _readChannel (destinationNode, child[DESTINATION_CHANNEL_IDENTIFIER].toString(), QRVTiravoNodeInfo::InputNameToIDMap);

        // Only -1 marks a failed reading. Another negative channel, such as -2 from a damaged
        // text, goes on to the graph, and the check after adding catches a refusal.
        if (sourceChannel == -1 || destinationChannel == -1)
        {
            readWhole = false;
            continue;
        }

        // A repeated child is harmless; any other refusal means the tree does not fit the graph.
        if (connectionExists (sourceNode, sourceChannel, destinationNode, destinationChannel))
            continue;

        // Stereo is false because a pair is saved as two children, one for each wire. The call
        // returns nothing, so looking the wire up afterwards is the way to learn of a refusal.
        createAndAddConnection (sourceNode, sourceChannel, destinationNode, destinationChannel, false);

        if (! connectionExists (sourceNode, sourceChannel, destinationNode, destinationChannel))
            readWhole = false;
    }

    return readWhole;
}

void QRVAudioGraphManager::_removeAllConnections()
{
    // Goes wire by wire so that the nodes hear of each removal; clearing the graph in one step
    // would leave their records showing channels as connected.
    for (const auto& connection : getConnections())
        _removeConnectionAndUpdateDestinationNode (connection);
}

void QRVAudioGraphManager::_connectDefaultStereoWiring()
{
    for (const auto& wire : QRVNodeDefines::DEFAULT_STEREO_WIRING)
        createAndAddConnection (wire.sourceNode, wire.sourceChannel, wire.destinationNode, wire.destinationChannel, wire.stereo);
}

bool QRVAudioGraphManager::_hasDefaultAudioWiring() const
{
    if (getNodeForId ((NodeID) QRVNodeDefines::AUDIO_OUTPUT_NODE_ID) == nullptr)
        return true; // a graph without an output node has no channel to leave without its source

    std::vector<Connection> expected;
    // Spreads the table into single wires, as the graph holds them: a stereo entry from 0 to 0
    // gives 0 to 0 and 1 to 1, a mono entry only the first.
    for (const auto& wire : QRVNodeDefines::DEFAULT_STEREO_WIRING)
        for (int offset = 0; offset <= (wire.stereo ? 1 : 0); ++offset)
            expected.push_back (_makeConnection (wire.sourceNode, wire.sourceChannel + offset,
                                                 wire.destinationNode, wire.destinationChannel + offset));

    // MIDI links do not carry audio; every audio link must be one of the wiring's, and all of
    // them must be there, or some output channel hears another's source or none.
    std::vector<Connection> audio;
    for (const auto& connection : getConnections())
        if (! connection.source.isMIDI() && ! connection.destination.isMIDI())
            audio.push_back (connection);

    // Both lists are sorted so that the order in which wires were made does not matter; the
    // comparison then fails on one missing, extra or different wire.
    std::sort (expected.begin(), expected.end());
    std::sort (audio.begin(), audio.end());
    return audio == expected;
}

//==============================================================================
void QRVAudioGraphManager::setRebuildGraphOnChange (bool rebuild)
{
    // Passed on as a step of a count, not as an on/off state: nested suspensions each need their
    // own resuming call, and a rebuild is requested only when the base answers true.
    if (changeRebuildSuspendCount (rebuild ? 1 : -1))
        requestRebuild();
}

void QRVAudioGraphManager::resetGraph()
{
    reset();
}

void QRVAudioGraphManager::rebuildGraph()
{
    requestRebuild();
}

void QRVAudioGraphManager::notifyLatencyChangeInGraphNode()
{
    setNodeLatencyChanged();
}

bool QRVAudioGraphManager::didAnyNodeLatencyChanged() const
{
    return hasNodeLatencyChanged();
}

void QRVAudioGraphManager::addGraphListener (GraphListener* listener)
{
    mGraphListeners.add (listener);
}

void QRVAudioGraphManager::removeGraphListener (GraphListener* listener)
{
    mGraphListeners.remove (listener);
}

void QRVAudioGraphManager::renderingSequenceRebuilt()
{
    // The null first argument leaves no listener out. The lambda captures nothing, so it does not
    // depend on this call still being under way when it runs.
    mGraphListeners.callExcludingOnMessageThread (nullptr, [] (GraphListener& listener) { listener.graphRebuilt(); }, true);
}
