#pragma once

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVSafeListenerList.h"
#include "core/nodes/QRVProcessorGroup.h"
#include "core/nodes/QRVProcessorGroupBank.h"
#include "engine/graph/VarnelAudioProcessorGraph.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "engine/node/QRVProcessorNodeTypes.h"

#include <atomic>

/** The processor graph of one plug-in instance with the service face through which the rest of
    the instance uses it.

    On top of the graph it adds connections addressed by plain ints that also keep the node
    processors' connection bookkeeping, stereo pairs in one call, bypass through a node's
    "Bypassed" property, preparation and release of single nodes, the rebuild suspension that
    brackets a batch of changes, the connections tree that presets store, and listeners told after
    every rebuild. Message thread unless an operation says otherwise. */
class QRVAudioGraphManager : public VarnelAudio::AudioProcessorGraph,
                             public QRVAudioGraphManagerInterface,
                             public QRVProcessorAccess
{
public:
    // The connections tree (preset section "Connections"): one child per connection, whose
    // properties name the nodes (QRVNodeDefines) and the channels (QRVTiravoNodeInfo maps).

    /** Type of one connection's child tree. */
    inline static const juce::Identifier CONNECTION_IDENTIFIER { "Connection" };
    inline static const juce::Identifier SOURCE_NODE_IDENTIFIER { "SourceNode" };
    inline static const juce::Identifier SOURCE_CHANNEL_IDENTIFIER { "SourceChannel" };
    inline static const juce::Identifier DESTINATION_NODE_IDENTIFIER { "DestinationNode" };
    inline static const juce::Identifier DESTINATION_CHANNEL_IDENTIFIER { "DestinationChannel" };

    explicit QRVAudioGraphManager (QRVProcessorInterface* processorInterface);
    ~QRVAudioGraphManager() override;

    /** The graph's preparation; from then on the graph counts as prepared for good. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    //==============================================================================
    /** The node's processor as the engine's node base (the face's node, with its handlers). */
    QRVProcessorNodeBase* getNodeProcessor (int nodeId) override;
    juce::Array<QRVNodeInterface*> getNodeProcessors() override;

    void createAndAddConnection (int sourceNode, int sourceChannel,
                                 int destinationNode, int destinationChannel, bool stereo) override;
    void findAndRemoveConnection (int sourceNode, int sourceChannel,
                                  int destinationNode, int destinationChannel, bool stereo) override;
    bool connectionExists (int sourceNode, int sourceChannel,
                           int destinationNode, int destinationChannel) const override;
    bool sourceHasConnectionToDestination (int sourceNode, int destinationNode) const override;
    bool destinationContainsAnyConnections (int destinationNode, int destinationChannel) const override;
    void removeAllConnectionsToDestination (int destinationNode, int destinationChannel) override;
    int getSourceNodeToDestination (int destinationNode, int destinationChannel) const override;

    void setNodeBypassed (int nodeId, bool bypassed) override;
    bool getNodeBypassed (int nodeId) const override;

    QRVProcessorGroup* getProcessorGroup (int index) override;
    QRVProcessorGroupBank* getProcessorGroupBank (int index) override;

    juce::ValueTree getConnectionsValueTree (juce::String type) override;
    void setConnectionsValueTree (juce::ValueTree tree) override;

    void setRebuildGraphOnChange (bool rebuild) override;
    void resetGraph() override;

    void prepareNode (int nodeId) override;
    void releaseNode (int nodeId) override;

    bool isGraphPrepared() const override { return mGraphPrepared.load(); }
    void rebuildGraph() override;
    void notifyLatencyChangeInGraphNode() override;
    bool didAnyNodeLatencyChanged() const override;

    void addGraphListener (GraphListener* listener) override;
    void removeGraphListener (GraphListener* listener) override;

protected:
    /** Tells the graph listeners, always asynchronously on the message thread. */
    void renderingSequenceRebuilt() override;

private:
    /** Adds the connection; only when the graph accepts it, and it is not a MIDI connection, are
        the node processors at both ends told. */
    void _addConnectionAndUpdateDestinationNode (const Connection& connection);
    /** Removes the connection; only when the graph held it are the node processors told. */
    void _removeConnectionAndUpdateDestinationNode (const Connection& connection);
    void _tellNodesOfConnectionChange (const Connection& connection, QRVAddOrRemove operation);

    /** Applies the "Connection" children; returns false when one could not be read or applied. */
    bool _applyConnectionsTree (const juce::ValueTree& tree);
    void _removeAllConnections();
    /** Both audio input channels through the effect's node to the audio output. */
    void _connectDefaultStereoWiring();
    /** Whether the audio connections are exactly those of the product's one wiring
        (QRVNodeDefines::DEFAULT_STEREO_WIRING); MIDI connections are not looked at. Any other
        wiring leaves some output channel without its own source: silent, or carrying another's. */
    bool _hasDefaultAudioWiring() const;

    static Connection _makeConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel) noexcept;

    juce::OwnedArray<QRVProcessorGroup> mProcessorGroups;
    juce::OwnedArray<QRVProcessorGroupBank> mProcessorGroupBanks;
    QRVSafeListenerList<GraphListener> mGraphListeners;
    std::atomic<bool> mGraphPrepared { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVAudioGraphManager)
};
