#pragma once

#include "engine/graph/VarnelAudioProcessorGraph.h"

#include <map>
#include <vector>

namespace VarnelAudio
{

/** Compiles a graph into a render sequence, once per rebuild, on the rebuilding thread.

    It orders the nodes so that each comes after every node that feeds it, gives each audio
    channel and MIDI stream a slot of the sequence's scratch buffer (a slot is reused as soon as no
    later node reads it), delays the earlier of the signals that meet at a node so that they
    arrive with equal latency (MIDI included), and appends the ops in order. It sets the graph's
    latency to the latency that reaches the graph's outputs and the sequence's slot counts. */
template <typename SequenceType>
class RenderSequenceBuilder
{
public:
    /** Fills `sequence` from `graph`; all the work happens here. */
    RenderSequenceBuilder (AudioProcessorGraph& graph, SequenceType& sequence);

private:
    using Node = AudioProcessorGraph::Node;
    using NodeID = AudioProcessorGraph::NodeID;
    using NodeAndChannel = AudioProcessorGraph::NodeAndChannel;
    using Connection = AudioProcessorGraph::Connection;

    /** What a slot holds: a node's output channel, or one of three reserved markers. */
    struct AssignedBuffer
    {
        static constexpr NodeID anonymousNodeID = 0x7ffffffd;
        static constexpr NodeID silenceNodeID = 0x7ffffffe;
        static constexpr NodeID freeNodeID = 0x7fffffff;

        NodeAndChannel channel;

        static AssignedBuffer createSilence() noexcept { return { { silenceNodeID, 0 } }; }
        static AssignedBuffer createFree() noexcept    { return { { freeNodeID, 0 } }; }

        bool isSilence() const noexcept  { return channel.nodeID == silenceNodeID; }
        bool isFree() const noexcept     { return channel.nodeID == freeNodeID; }
        bool isAssigned() const noexcept { return ! isSilence() && ! isFree(); }

        void setFree() noexcept                   { channel = { freeNodeID, 0 }; }
        void setAssignedToAnonymousMix() noexcept { channel = { anonymousNodeID, 0 }; }
    };

    using Slots = std::vector<AssignedBuffer>;
    using Sources = std::vector<NodeAndChannel>;

    void _orderNodes();
    void _getAllParentsOfNode (const Node* child,
                               std::vector<const Node*>& parents,
                               const std::map<const Node*, std::vector<const Node*>>& knownParents) const;

    void _createRenderingOpsForNode (Node& node, int step);
    int _getInputSlotForAudioChannel (Node& node, int step, int channel, int numOuts, const Sources& sources,
                                      int maxLatency, std::vector<std::pair<NodeAndChannel, int>>& inputOnlyCopies);
    int _getInputSlotForMidi (Node& node, int step, const Sources& sources, int maxLatency);

    struct AudioSignal;
    struct MidiSignal;
    /** Mixes several sources of one signal kind (`AudioSignal` or `MidiSignal`) into one slot,
        reusing a source slot that no later node reads when there is one. */
    template <typename Signal>
    int _getMixedSlot (int step, int channel, const Sources& sources, int maxLatency);

    static int _takeFreeSlot (Slots& slots);
    int _findSlotHolding (const NodeAndChannel& output) const noexcept;
    bool _isNeededLater (int step, int ignoredChannel, const NodeAndChannel& output) const;
    void _markAnyUnusedBuffersAsFree (Slots& slots, int step);
    int _getNodeDelay (NodeID nodeID) const;
    bool _graphHasConnection (const Connection& connection) const;

    AudioProcessorGraph& mGraph;
    SequenceType& mSequence;

    std::vector<Node*> mOrderedNodes;
    Slots mAudioSlots, mMidiSlots;
    std::map<NodeID, int> mNodeDelays;
    int mTotalLatency = 0;
    /** The graph's connections, sorted, for the MIDI needed-later test. */
    std::vector<Connection> mSortedConnections;
};

} // namespace VarnelAudio
