#pragma once

struct QRVParamInfo;
class QRVProcessorInterface;

/** One modulation link as the processor graph holds it: from a channel of the modulator node to an
    input channel of the parameter's node. An assignment (parameter, modulator) arrives on channel
    modulationChannelOffset + modulator from the modulator node's channel 0; a depth modulation of
    that assignment is a connection of its own, from the modulator node's channel 1 to the same
    input, so that adding or removing one never touches the other.

    The graph calls are null-safe: an instance without a processor graph holds no connection, makes
    none and has no modulator node. Message thread. */
struct QRVModulationConnection
{
    /** The modulator node's id. The effect has no modulator node, and no graph node carries it. */
    static constexpr int MODULATOR_NODE_ID = -1;
    static constexpr int ASSIGNMENT_SOURCE_CHANNEL = 0;
    static constexpr int DEPTH_SOURCE_CHANNEL = 1;

    static QRVModulationConnection forAssignment (const QRVParamInfo& paramInfo, int modulatorIndex);
    static QRVModulationConnection forDepthModulation (const QRVParamInfo& paramInfo, int modulatorIndex);

    /** Adds the link (one channel pair) to the instance's graph. */
    void addTo (QRVProcessorInterface* processorInterface) const;
    /** Removes every link of the graph with these four values. */
    void removeFrom (QRVProcessorInterface* processorInterface) const;
    /** Whether the graph's connection list holds exactly this link. */
    bool existsIn (QRVProcessorInterface* processorInterface) const;

    /** Whether the parameter's node feeds the modulator node on any channel. */
    static bool nodeFeedsModulatorNode (QRVProcessorInterface* processorInterface, int nodeID);
    /** Whether the graph holds a processor for the modulator node. */
    static bool modulatorNodeExists (QRVProcessorInterface* processorInterface);
    /** Whether the graph holds a modulator node that takes assignments now: it exists and, when it
        belongs to a processor group, is the group's active slot. */
    static bool modulatorNodeTakesAssignments (QRVProcessorInterface* processorInterface);

    int sourceNode;
    int sourceChannel;
    int destinationNode;
    int destinationChannel;
};
