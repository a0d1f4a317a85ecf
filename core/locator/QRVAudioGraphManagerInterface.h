#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QRVNodeInterface;
class QRVProcessorGroup;
class QRVProcessorGroupBank;

/** The face through which every other part of an instance reaches its processor graph.

    Node ids and channels are plain ints: node ids start at 1 in the order nodes were added, and a
    node's MIDI stream is the channel 4096. Message thread unless an operation says otherwise. */
class QRVAudioGraphManagerInterface
{
public:
    /** Told after every rebuild of the render sequence, on the message thread, asynchronously. */
    class GraphListener
    {
    public:
        virtual ~GraphListener() = default;
        virtual void graphRebuilt() = 0;
    };

    virtual ~QRVAudioGraphManagerInterface() = default;

    //==============================================================================
    /** The node's processor when it is a DSP node; null for the I/O nodes and unknown ids. */
    virtual QRVNodeInterface* getNodeProcessor (int nodeId) = 0;
    /** Every node processor that is a DSP node, in node order. */
    virtual juce::Array<QRVNodeInterface*> getNodeProcessors() = 0;

    //==============================================================================
    /** Adds the connection and, when the graph accepts it, tells the node processors at both ends
        (MIDI connections excepted); with `stereo`, the same again one channel up. */
    virtual void createAndAddConnection (int sourceNode, int sourceChannel,
                                         int destinationNode, int destinationChannel, bool stereo) = 0;
    /** Removes the connection, telling the node processors; with `stereo`, again one channel up. */
    virtual void findAndRemoveConnection (int sourceNode, int sourceChannel,
                                          int destinationNode, int destinationChannel, bool stereo) = 0;
    /** Whether the graph holds exactly this connection. */
    virtual bool connectionExists (int sourceNode, int sourceChannel,
                                   int destinationNode, int destinationChannel) const = 0;
    /** Whether the source node feeds the destination node on any channel, MIDI included. */
    virtual bool sourceHasConnectionToDestination (int sourceNode, int destinationNode) const = 0;
    /** Whether the destination node processor's input channel has a peer (its bookkeeping). */
    virtual bool destinationContainsAnyConnections (int destinationNode, int destinationChannel) const = 0;
    /** Removes every connection into that node and channel, telling the node processors. */
    virtual void removeAllConnectionsToDestination (int destinationNode, int destinationChannel) = 0;
    /** The source node of the first connection (in sorted order) into that node and channel; -1
        when there is none. */
    virtual int getSourceNodeToDestination (int destinationNode, int destinationChannel) const = 0;

    //==============================================================================
    /** Bypasses or restores the node: its "Bypassed" property, its preparation and the flags that
        the render sequence and the node read, all under the graph's callback lock. */
    virtual void setNodeBypassed (int nodeId, bool bypassed) = 0;
    /** The "Bypassed" property of the node's state tree (false when absent). */
    virtual bool getNodeBypassed (int nodeId) const = 0;

    /** The processor group or group bank at the index; null outside the list. */
    virtual QRVProcessorGroup* getProcessorGroup (int index) = 0;
    virtual QRVProcessorGroupBank* getProcessorGroupBank (int index) = 0;

    //==============================================================================
    /** The connections as a tree of the given type, one "Connection" child per connection. */
    virtual juce::ValueTree getConnectionsValueTree (juce::String type) = 0;
    /** Replaces every connection with those of the tree. A tree that is missing, empty or cannot
        be read whole gives the default stereo wiring instead, with a log line. */
    virtual void setConnectionsValueTree (juce::ValueTree tree) = 0;

    /** false suspends rebuilds until the matching true; calls nest. */
    virtual void setRebuildGraphOnChange (bool rebuild) = 0;
    /** Resets every node's processor. */
    virtual void resetGraph() = 0;

    /** Prepares the node for the graph's settings unless it is prepared. Any thread, the audio
        thread included (a node that finds itself unprepared in its block). */
    virtual void prepareNode (int nodeId) = 0;
    /** Releases the node when it is prepared. Any thread, the audio thread included. */
    virtual void releaseNode (int nodeId) = 0;

    /** Whether the graph has been prepared once. Any thread. */
    virtual bool isGraphPrepared() const = 0;
    /** Rebuilds unless suspended: at once on the message thread, asynchronously elsewhere. Any
        thread. */
    virtual void rebuildGraph() = 0;
    /** Raises the flag that makes the processor's block ask for a rebuild. Any thread. */
    virtual void notifyLatencyChangeInGraphNode() = 0;
    virtual bool didAnyNodeLatencyChanged() const = 0;

    /** A null listener, or one already present, changes nothing. */
    virtual void addGraphListener (GraphListener* listener) = 0;
    virtual void removeGraphListener (GraphListener* listener) = 0;
};
