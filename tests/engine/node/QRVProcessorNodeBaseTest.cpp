/*
 * Checks the state a processor node keeps for the graph around it: connection lists, one-shot
 * transport flags, levels, and a state tree that presets replace subject to locks. The ring
 * buffers, voiced modulation, processor groups and playback reset that work beside the node are
 * checked here too. QRVTestNode supplies a concrete node whose default id is 3, which is why the
 * session's lock child is called LOCKED_PROPS_3. A transport event raises a flag and the matching
 * consume call reads and lowers it, so the order of the expectations matters. Tests that need a
 * session or settings put a local object into the locator first.
 */
#include "engine/node/QRVProcessorNodeBase.h"

#include "core/nodes/QRVProcessorGroup.h"
#include "core/settings/QRVGlobalInfo.h"
#include "core/settings/QRVSessionInfo.h"
#include "engine/node/QRVNodeHandler_VoicedMods.h"
#include "engine/node/QRVProcessorNodePlaybackResetHelper.h"
#include "engine/node/QRVTestNode.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

namespace QRVProcessorNodeBaseTest
{
namespace
{

namespace
{
    using Peers = std::vector<QRVNodeAndChannel>;

    // The locator starts without a session; a test that wants one sets it, and preset loads before
    // that find no locks.
    class NodeBase : public ::testing::Test
    {
    protected:
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVTestNode mNode { &mLocator };
    };
}

TEST_F (NodeBase, ConnectionBookkeepingKeepsDuplicatesAndRemovesOneAtATime)
{
    const QRVNodeAndChannel peer { 1, 0 }, other { 2, 0 };
    // A reference into the node's own list, so each check below sees the current state without
    // fetching it again.
    const auto& details = mNode.getInputChannelDetails()[0];

    mNode.connectionChanged (QRVInputOutput::input, QRVAddOrRemove::add, 0, peer);
    mNode.connectionChanged (QRVInputOutput::input, QRVAddOrRemove::add, 0, peer);
    EXPECT_EQ (details.peers, (Peers { peer, peer }));

    // A removal takes out one of the two equal entries, and the channel stays connected until its
    // list is empty.
    mNode.connectionChanged (QRVInputOutput::input, QRVAddOrRemove::remove, 0, peer);
    EXPECT_EQ (details.peers, (Peers { peer }));
    EXPECT_TRUE (details.connected);

    // This peer was never added, so its removal must not take out the entry that is there.
    mNode.connectionChanged (QRVInputOutput::input, QRVAddOrRemove::remove, 0, other);
    EXPECT_EQ (details.peers, (Peers { peer }));
    EXPECT_TRUE (details.connected);

    mNode.connectionChanged (QRVInputOutput::input, QRVAddOrRemove::remove, 0, peer);
    EXPECT_TRUE (details.peers.empty());
    EXPECT_FALSE (details.connected);

    // The sides are kept apart.
    mNode.connectionChanged (QRVInputOutput::output, QRVAddOrRemove::add, 1, other);
    EXPECT_TRUE (mNode.getOutputChannelDetails()[1].connected);
    EXPECT_FALSE (mNode.getInputChannelDetails()[1].connected);
}

TEST_F (NodeBase, DisplayNameFollowsTheNodeId)
{
    // Ids 1 to 5 have fixed answers, with an empty name for 3; the ids 0, 6 and -3 lie outside
    // that range and give "ERROR".
    const std::pair<int, const char*> cases[] {
        { 1, "AudioInputNode" }, { 2, "MidiInputNode" }, { 3, "" }, { 4, "AudioOutputNode" },
        { 5, "MidiOutputNode" }, { 6, "ERROR" }, { 0, "ERROR" }, { -3, "ERROR" },
    };

    for (const auto& [id, name] : cases)
    {
        QRVTestNode node (&mLocator, id);
        EXPECT_EQ (node.getCustomizableDisplayName(), juce::String (name)) << id;
    }
}

TEST_F (NodeBase, TransportFlagsAreConsumedOnceEachAndStartRaised)
{
    EXPECT_TRUE (mNode.consumePlaybackStarted()) << "the first block runs the start synchronisation";
    EXPECT_FALSE (mNode.consumePlaybackStarted());

    // The state is passed by number here; it raises neither the start flag nor the stop flag.
    mNode.playbackChanged (static_cast<QRVPlaybackState> (2));
    EXPECT_FALSE (mNode.consumePlaybackStarted());
    EXPECT_FALSE (mNode.consumePlaybackStopped());

    // Several events arrive before anything is consumed. The flags hold no count, so two stops are
    // consumed as one, and the later start does not cancel the stop still waiting.
    mNode.playbackChanged (QRVPlaybackState::stopped);
    mNode.playbackChanged (QRVPlaybackState::stopped);
    mNode.playbackChanged (QRVPlaybackState::playing);
    mNode.reset();
    mNode.setTempoScaleChanged();
    EXPECT_TRUE (mNode.consumePlaybackStopped());
    EXPECT_FALSE (mNode.consumePlaybackStopped());
    EXPECT_TRUE (mNode.consumePlaybackStarted());
    EXPECT_TRUE (mNode.consumeResetRequested());
    EXPECT_FALSE (mNode.consumeResetRequested());
    EXPECT_TRUE (mNode.consumeTempoScaleChanged());

    mNode.setBypassState (true);
    EXPECT_TRUE (mNode.isNodeBypassed());
    // Switching the bypass on asks for no resynchronisation; only switching it off does.
    EXPECT_FALSE (mNode.consumeResyncAfterUnbypass());
    mNode.setBypassState (false);
    EXPECT_FALSE (mNode.isNodeBypassed());
    EXPECT_TRUE (mNode.consumeResyncAfterUnbypass());
}

TEST_F (NodeBase, LevelMapKeepsItsKeysAndIgnoresOthers)
{
    mNode.setLevel (QRVProcessorNodeBase::INPUT_AMP_RIGHT, 0.5f);
    // The keys were fixed by the node's constructor. Setting an unknown one adds no entry: the map
    // keeps its size of 4 and the key reads as 0.
    mNode.setLevel ("SOMETHING_ELSE", 0.7f);

    EXPECT_EQ (mNode.getLevel (QRVProcessorNodeBase::INPUT_AMP_RIGHT), 0.5f);
    EXPECT_EQ (mNode.getLevel (QRVProcessorNodeBase::OUTPUT_AMP_LEFT), 0.0f);
    EXPECT_EQ (mNode.getLevel ("SOMETHING_ELSE"), 0.0f);
    EXPECT_EQ (mNode.getLevelMap().size(), 4u);
}

TEST_F (NodeBase, StateTreeIsNamedAfterTheNodeAndReleaseClearsPrepared)
{
    EXPECT_TRUE (mNode.getStateTree().hasType ("QRVTiravoNode_Main"));
    EXPECT_EQ (mNode.getNodeType(), 0);
    EXPECT_EQ (QRVProcessorNodeBase::getNumParametersForNodeType (0), 8);
    EXPECT_EQ (QRVProcessorNodeBase::getNumParametersForNodeType (1), 0);

    mNode.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (mNode.isPrepared());
    // QRVTestNode raises the prepared flag itself after the base class has prepared; the base
    // class's release is what lowers it.
    mNode.releaseResources();
    EXPECT_FALSE (mNode.isPrepared());
}

//==============================================================================
namespace
{
    juce::ValueTree makePreset()
    {
        juce::ValueTree preset ("QRVTiravoNode_Main");
        preset.setProperty ("ParallelMode", true, nullptr);
        preset.setProperty ("LimitingOption", 2, nullptr);
        preset.appendChild (juce::ValueTree ("TIRAVO"), nullptr);
        return preset;
    }
}

TEST_F (NodeBase, PresetLoadKeepsLockedPropertiesUnlessLocksAreIgnored)
{
    QRVSessionInfo session (&mLocator);
    mLocator.setSessionInfo (&session);
    // A reference, not a copy: ValueTree copies share one underlying tree, so a copy could go on
    // showing the old tree after a preset load puts another in its place.
    auto& state = mNode.getStateTree();
    // Both values differ from the preset's (false against true, 0 against 2), so each check below
    // can tell which side won.
    state.setProperty ("ParallelMode", false, nullptr);
    state.setProperty ("LimitingOption", 0, nullptr);
    state.setProperty ("OnlyHere", 1, nullptr);

    // Each property of this child is the lock for the node property of the same name. A lock set
    // to false counts the same as no lock, and a lock whose property is in neither tree must not
    // create it.
    juce::ValueTree locks ("LOCKED_PROPS_3");
    locks.setProperty ("ParallelMode", true, nullptr);
    locks.setProperty ("LimitingOption", false, nullptr);
    locks.setProperty ("NotInTheNode", true, nullptr);
    session.mSessionValueTree.appendChild (locks, nullptr);

    mNode.copyValueTree (makePreset(), false);
    EXPECT_FALSE ((bool) state["ParallelMode"]) << "locked: the node's value stays";
    EXPECT_EQ ((int) state["LimitingOption"], 2) << "lock off: the preset's value";
    EXPECT_FALSE (state.hasProperty ("OnlyHere")) << "the tree is replaced whole";
    EXPECT_FALSE (state.hasProperty ("NotInTheNode"));
    EXPECT_TRUE (state.getChildWithName ("TIRAVO").isValid());
    EXPECT_TRUE (state.hasType ("QRVTiravoNode_Main"));

    // The lock on ParallelMode is still set, so the change to true comes from the second argument
    // alone.
    mNode.copyValueTree (makePreset(), true);
    EXPECT_TRUE ((bool) state["ParallelMode"]) << "locks ignored";
}

TEST_F (NodeBase, FirstPresetLoadLeavesAnEmptyLockChildAndNoSessionCopiesWhole)
{
    mNode.getStateTree().setProperty ("ParallelMode", false, nullptr);
    mNode.copyValueTree (makePreset(), false);
    EXPECT_TRUE ((bool) mNode.getStateTree()["ParallelMode"]) << "no session: nothing is locked";

    QRVSessionInfo session (&mLocator);
    mLocator.setSessionInfo (&session);
    mNode.copyValueTree (makePreset(), false);

    const auto locks = session.mSessionValueTree.getChildWithName ("LOCKED_PROPS_3");
    // An invalid tree also reports 0 properties and 0 children, so without this assertion the two
    // checks below could pass on a missing child.
    ASSERT_TRUE (locks.isValid());
    EXPECT_EQ (locks.getNumProperties(), 0);
    EXPECT_EQ (locks.getNumChildren(), 0);
}

TEST_F (NodeBase, InvalidPresetTreeIsLoggedAndLeavesTheStateAlone)
{
    QRVTestLogCapture log;
    mNode.getStateTree().setProperty ("LimitingOption", 1, nullptr);

    // Ignoring the locks does not let an invalid tree through; the state is kept rather than
    // emptied.
    mNode.copyValueTree (juce::ValueTree(), true);
    EXPECT_EQ ((int) mNode.getStateTree()["LimitingOption"], 1);
    EXPECT_EQ (log.countLinesContaining ("invalid state tree"), 1);
}

//==============================================================================
namespace
{
    class NodeWithRing : public QRVTestNode
    {
    public:
        // The ring is added during construction, before the first prepareToPlay, so both
        // preparations below find it.
        NodeWithRing() : QRVTestNode (nullptr), mRing (addCircularBuffer()) {}
        QRVCircularBuffer& mRing;
    };
}

TEST (NodeBaseParts, CircularBuffersHoldOneSecondClearedFromTheStart)
{
    NodeWithRing node;
    node.prepareToPlay (48000.0, 256);
    // Leaves a sample and a moved write index behind. The second preparation uses the same rate
    // and block size, so the clearing must not depend on a change of size.
    node.mRing.mBuffer.setSample (0, 100, 1.0f);
    node.mRing.mWriteIndex = 300;

    node.prepareToPlay (48000.0, 256);
    // One second at 48000 Hz is 48000 samples, whatever the block size.
    EXPECT_EQ (node.mRing.mCapacity, 48000);
    EXPECT_EQ (node.mRing.mNumChannels, 1);
    EXPECT_EQ (node.mRing.mWriteIndex.load(), 0);
    EXPECT_EQ (node.mRing.mBuffer.getNumSamples(), 48000);
    EXPECT_EQ (node.mRing.mBuffer.getMagnitude (0, 0, 48000), 0.0f);
}

TEST (NodeBaseParts, VoicedModsResetOnlyWithVoices)
{
    QRVTestNode node (nullptr);
    int resets = 0;

    // With no voices there is nothing to reset, so the callback is not run either.
    QRVNodeHandler_VoicedMods none (node, 0);
    none.onReset = [&] { ++resets; };
    none.resetVoices();
    EXPECT_EQ (resets, 0);

    QRVNodeHandler_VoicedMods two (node, 2);
    two.onReset = [&] { ++resets; };
    two.resetVoices();
    // One call for the whole reset, not one for each of the two voices.
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (two.getVoiceValues(), (std::vector<float> (2, QRVNodeHandler_VoicedMods::RESET_VALUE)));
    EXPECT_EQ (&two.getNode(), &node);
}

TEST (NodeBaseParts, ProcessorGroupNamesTheActiveSlotsNode)
{
    QRVTestNode first (nullptr, 6), second (nullptr, 9);
    juce::ValueTree tree ("Group");
    // The group sees later changes made through tree, because ValueTree copies share the same
    // data.
    QRVProcessorGroup group ("ActiveSlot", tree, { &first, &second });

    tree.setProperty ("ActiveSlot", 1, nullptr);
    EXPECT_EQ (group.getActiveProcessorSlotNodeID(), 9);
    tree.setProperty ("ActiveSlot", 0, nullptr);
    EXPECT_EQ (group.getActiveProcessorSlotNodeID(), 6);
    // The two nodes fill slots 0 and 1, so slot 2 is past the end and gives -1 instead of a node
    // id.
    tree.setProperty ("ActiveSlot", 2, nullptr);
    EXPECT_EQ (group.getActiveProcessorSlotNodeID(), -1);
}

//==============================================================================
TEST_F (NodeBase, PlaybackResetRegistersItsDefaultsOnce)
{
    QRVGlobalInfo settings (&mLocator);
    mLocator.setGlobalInfo (&settings);
    // Has to be stored before the helper is built, since its constructor is what registers the
    // defaults.
    settings.setSetting (QRVProcessorNodePlaybackResetHelper::NODE_STOP_RESET_IDENTIFIER, false);

    QRVProcessorNodePlaybackResetHelper helper (&mLocator, mNode, {});
    EXPECT_FALSE ((bool) settings.getSetting (QRVProcessorNodePlaybackResetHelper::NODE_START_RESET_IDENTIFIER, true));
    EXPECT_FALSE ((bool) settings.getSetting (QRVProcessorNodePlaybackResetHelper::NODE_STOP_RESET_IDENTIFIER, true))
        << "a value the user chose stays";
    // settings is local and the locator outlives it, so the pointer is taken out before the scope
    // ends.
    mLocator.setGlobalInfo (nullptr);
}

// A stop fades input and output to silence over 0.04 s, resets once the input is silent, and
// fades both back in over 0.04 s.
TEST_F (NodeBase, PlaybackResetFadesOutResetsOnceAndFadesBackIn)
{
    int resets = 0;
    QRVProcessorNodePlaybackResetHelper helper (&mLocator, mNode, [&] { ++resets; });
    helper.prepareToPlay (44100.0, 512);
    // 0.04 s x 44100 Hz = 1764 samples.
    const int fadeLength = 1764;

    // Four fade lengths, 7056 samples, leave room for the fade-out, the rest of the silent block,
    // the whole fade-in and a stretch at full level.
    std::vector<float> left (4 * fadeLength, 1.0f), right (4 * fadeLength, 1.0f), outLeft (left), outRight (right);
    helper.beginFadeOuts();
    helper.beginFadeOuts(); // a second stop changes nothing

    for (int start = 0; start < (int) left.size(); start += 100)
    {
        // The last block is short: 70 blocks of 100 leave 56 of the 7056 samples.
        const int n = std::min (100, (int) left.size() - start);
        helper.processInputFade (left.data() + start, right.data() + start, n);
        helper.processOutputFade (outLeft.data() + start, outRight.data() + start, n);
    }

    // Silence is reached inside the block of samples 1700..1799; the fade-in starts with the next.
    const size_t fadeInStart = 1800;
    // Two calls of beginFadeOuts and many blocks after the silence still give a single reset.
    EXPECT_EQ (resets, 1);
    // One step of a linear ramp over 1764 samples is about 0.00057, so the tolerance of 0.001
    // allows for being a sample off.
    EXPECT_NEAR (left[(size_t) fadeLength / 2], 0.5f, 1.0e-3f);
    EXPECT_EQ (left[(size_t) fadeLength], 0.0f);
    EXPECT_EQ (left[fadeInStart - 1], 0.0f);
    EXPECT_NEAR (left[fadeInStart + (size_t) fadeLength / 2], 0.5f, 1.0e-3f);
    // The fade-in ends at 1800 + 1764 = 3564, long before the last sample, and the gain is then
    // exactly 1.
    EXPECT_EQ (left.back(), 1.0f);
    EXPECT_EQ (outRight[fadeInStart - 1], 0.0f);
    EXPECT_NEAR (outRight[fadeInStart + (size_t) fadeLength / 2], 0.5f, 1.0e-3f);
    EXPECT_EQ (outRight.back(), 1.0f);
}

} // namespace
} // namespace QRVProcessorNodeBaseTest
