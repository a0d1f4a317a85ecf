#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/nodes/QRVNodeInterface.h"
#include "engine/node/QRVCircularBuffer.h"
#include "engine/node/QRVProcessorNodeDeepBase.h"
#include "engine/node/QRVProcessorNodeTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class QRVNodeHandler_Parameters;
class QRVNodeHandler_VoicedMods;

/** Base of every DSP node of the processor graph.

    A node knows its graph id and type, keeps the peers connected to each of its channels, owns the
    state tree that presets read and write, owns the handlers that bind it to its host parameters,
    keeps a level map for the meters, and collects transport events as flags that the concrete
    node consumes at the start of its next block.

    Threads:
    - message thread: connectionChanged, copyValueTree, the state operations, the state tree;
    - audio thread: the concrete node's block (which consumes the flags and writes the levels),
      processBlockBypassed, playbackChanged;
    - any thread: the flags (atomic) and the level values (atomic floats under keys that are fixed
      at construction, so readers need no lock). */
class QRVProcessorNodeBase : public QRVProcessorNodeDeepBase,
                             public QRVProcessorAccess,
                             public QRVNodeInterface
{
public:
    // The keys of a node's level map are QRVNodeInterface's (INPUT_AMP_LEFT ... OUTPUT_AMP_RIGHT).

    /** Level key to the last block's peak magnitude (linear). */
    using LevelMap = std::map<juce::String, std::atomic<float>>;

    /** A node with the given buses, graph id, type (an index of QRVNodeDefines::NodeTypeString)
        and name (the type of its state tree, e.g. "QRVTiravoNode_Main"); its parameter handler
        has room for the type's parameters. */
    QRVProcessorNodeBase (QRVProcessorInterface* processorInterface,
                          const BusesProperties& buses,
                          int nodeId,
                          int nodeType,
                          const juce::String& nodeName,
                          int numVoices = 0);
    ~QRVProcessorNodeBase() override;

    /** The number of host parameters that a node of the type binds: 8 for type 0. */
    static int getNumParametersForNodeType (int nodeType) noexcept;

    //==============================================================================
    // Supplied by the concrete node.

    /** Writes the node's live state into its state tree before the tree is saved. */
    void prepareStateInformation() override = 0;
    /** Called before a preset or sub-preset rewrites the state tree. */
    void stateInformationAboutToChange() override {}
    /** Called after the state tree was rewritten. */
    void stateInformationUpdated (bool fromHostState) override = 0;
    /** Raises the playback-started (playing) or playback-stopped (stopped) flag; any other value
        changes nothing. Audio thread. */
    virtual void playbackChanged (QRVPlaybackState state);
    virtual void playbackStartSync() = 0;
    virtual void playbackEnded() = 0;
    virtual void flushAndResync (bool timelineJustSkipped) = 0;
    virtual void initMappedParameters() = 0;
    virtual void processMappedParameters (const juce::AudioBuffer<float>& buffer) = 0;
    virtual void initVoicedParameters (int voice) = 0;
    virtual void processVoicedParameters (int voice) = 0;
    void initUserDefinedProperties() override = 0;
    /** By node id: the names of the graph's I/O nodes, empty for a node of one of the node types
        (the effect's node), "ERROR" for any other id. */
    juce::String getCustomizableDisplayName() override;
    virtual void assertUserPropertiesNotUsingDefault() = 0;

    //==============================================================================
    /** Gives every bound parameter a ramp as long as one block of the plug-in processor (in
        samples at this node's rate) and brings it to rest on its value, then clears the circular
        buffers. A concrete node calls it first from its own prepareToPlay, and sets the prepared
        flag last. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    /** Clears the prepared flag. */
    void releaseResources() override;
    /** A bypassed node that is still prepared asks the graph manager to release it. The buffer
        passes unchanged. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    /** Raises the reset-requested flag. */
    void reset() override;

    //==============================================================================
    /** The graph manager's report of a connection added or removed at one of this node's channels.
        A channel the node does not have is logged and ignored. Message thread. */
    void connectionChanged (QRVInputOutput side, QRVAddOrRemove operation, int channel, QRVNodeAndChannel peer);

    /** Replaces the state tree's properties and children with those of a preset's node tree.
        Unless ignoreLocks, properties that the session marks locked for this node keep their
        current values. An invalid source is logged and leaves the tree unchanged. Message thread,
        while the node's processing is suspended. */
    void copyValueTree (juce::ValueTree source, bool ignoreLocks) override;

    /** suspendProcessing for callers that hold the node by its interface. */
    void suspendNodeProcessing (bool shouldBeSuspended) override { suspendProcessing (shouldBeSuspended); }
    /** Holds the callback lock (the one each block of the node runs under) around `write`. */
    void writeUnderNodeLock (const std::function<void()>& write) override;
    /** The parameter handler's modulation offset of the node parameter at the index. */
    float getModulationValue (int nodeParameterIndex) const noexcept override;
    int getHostParameterIndex (int nodeParameterIndex) const noexcept override;

    //==============================================================================
    int getNodeID() const noexcept override   { return mNodeId; }
    int getNodeType() const noexcept override { return mNodeType; }
    juce::ValueTree& getStateTree() noexcept override             { return mStateTree; }
    const juce::ValueTree& getStateTree() const noexcept override { return mStateTree; }

    const std::vector<QRVChannelDetails>& getInputChannelDetails() const noexcept  { return mInputChannelDetails; }
    const std::vector<QRVChannelDetails>& getOutputChannelDetails() const noexcept { return mOutputChannelDetails; }

    QRVNodeHandler_Parameters& getParameterHandler() const noexcept { return *mParameterHandler; }
    QRVNodeHandler_VoicedMods& getVoicedModsHandler() const noexcept { return *mVoicedModsHandler; }
    /** The instance's locator, for the node's handlers. */
    QRVProcessorInterface* getProcessorInterface() const noexcept { return mProcessorInterface; }

    /** True between a successful preparation of the concrete node and the next release. */
    bool isPrepared() const noexcept { return mPrepared.load(); }

    //==============================================================================
    const LevelMap& getLevelMap() const noexcept { return mLevelMap; }
    /** The level under the key; 0 for a key the node does not measure. Any thread. */
    float getLevel (const juce::String& key) const noexcept override;
    /** Stores the level under an existing key; other keys are ignored. Audio thread. */
    void setLevel (const juce::String& key, float magnitude) noexcept;
    /** The value of an existing key, null for others: the keys are fixed at construction, so a
        node can look its own up once and store its levels without a search per block. */
    std::atomic<float>* findLevelSlot (const juce::String& key) noexcept;

    //==============================================================================
    // Transport flags: raised from outside, consumed (read and lowered) by the node's next block.

    /** Raised by the processor's block on every prepared node when the session's tempo scale
        changes. */
    void setTempoScaleChanged() noexcept { mTempoScaleChanged.store (true); }
    /** The graph manager's bypass: the bypassed flag, and a resync after un-bypass. */
    void setBypassState (bool bypassed) noexcept;
    bool isNodeBypassed() const noexcept { return mBypassed.load(); }

    // A flag is exchanged (a full fence) only when a plain load finds it raised: blocks nearly
    // always find it lowered, and one raised just after the load is seen by the next block, as
    // it would be had it been raised just after an exchange.
    bool consumePlaybackStarted() noexcept     { return _consume (mPlaybackStarted); }
    bool consumePlaybackStopped() noexcept     { return _consume (mPlaybackStopped); }
    bool consumeResetRequested() noexcept      { return _consume (mResetRequested); }
    bool consumeResyncAfterUnbypass() noexcept { return _consume (mResyncAfterUnbypass); }
    bool consumeTempoScaleChanged() noexcept   { return _consume (mTempoScaleChanged); }

private:
    static bool _consume (std::atomic<bool>& flag) noexcept
    {
        return flag.load (std::memory_order_acquire) && flag.exchange (false);
    }

protected:
    /** The concrete node sets it at the end of a successful preparation. */
    void setPrepared (bool isPrepared) noexcept { mPrepared.store (isPrepared); }

    /** Adds a level key with the value 0. Construction only: readers rely on fixed keys. */
    void addLevelKey (const juce::String& key);

    /** Adds a circular buffer, prepared with the node. Construction only. */
    QRVCircularBuffer& addCircularBuffer();

private:
    void _keepLockedProperties (juce::ValueTree& source);
    void _writeToLog (int level, const juce::String& text) const;

    std::vector<QRVChannelDetails> mInputChannelDetails;
    std::vector<QRVChannelDetails> mOutputChannelDetails;
    std::unique_ptr<QRVNodeHandler_Parameters> mParameterHandler;
    std::unique_ptr<QRVNodeHandler_VoicedMods> mVoicedModsHandler;
    LevelMap mLevelMap;
    std::vector<std::unique_ptr<QRVCircularBuffer>> mCircularBuffers;
    std::atomic<bool> mPrepared { false };
    const int mNodeId;
    const int mNodeType;
    juce::ValueTree mStateTree;

    std::atomic<bool> mPlaybackStarted { true }; // the first block runs the start synchronisation
    std::atomic<bool> mPlaybackStopped { false };
    std::atomic<bool> mResetRequested { false };
    std::atomic<bool> mBypassed { false };
    std::atomic<bool> mResyncAfterUnbypass { false };
    std::atomic<bool> mTempoScaleChanged { false };

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorNodeBase)
};
