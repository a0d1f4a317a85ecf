/*
 * Drives an audio graph manager holding five nodes and checks three views of the same state
 * against each other: the graph's connection list, the peers that the effect's node has recorded,
 * and the audio that comes out. The effect multiplies by -1, so a single output sample shows
 * whether audio was processed, passed through or cut off. A fixture builds this wiring anew for
 * each of its tests, which then change connections, load connection trees, toggle bypass and read
 * the log. The last test builds its own manager and makes a host thread, an audio thread and the
 * test's thread meet at chosen steps, using hooks inside getBypassParameter. Rebuild notices
 * arrive through the message loop, so it is run before a manager is destroyed.
 */
#include "engine/graph/QRVAudioGraphManager.h"

#include "definitions/QRVNodeDefines.h"
#include "engine/graph/QRVGraphRenderHarness.h"
#include "engine/graph/QRVGraphTestProcessors.h"
#include "engine/node/QRVTestNode.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVDeadlockGuard.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace QRVAudioGraphManagerTest
{
namespace
{

using namespace QRVGraphTest;

namespace
{
    using Peers = std::vector<QRVNodeAndChannel>;

    // These are the node ids in the graph. Expected connections below spell them as plain numbers,
    // so connection (1, 0, 3, 0) is audioIn channel 0 into effect channel 0; renumbering here
    // breaks those lists.
    constexpr int audioIn = 1, midiIn = 2, effect = 3, audioOut = 4, midiOut = 5;

    /** The product's layout: the five nodes, and both input channels through the effect's node to
        the output. */
    void addProductLayout (QRVAudioGraphManager& manager, std::unique_ptr<IOProcessor> audioInput, std::unique_ptr<QRVTestNode> node)
    {
        // The stereo links made below need channels 0 and 1 at both ends, so the channel counts
        // are set before any node or connection is added.
        manager.setPlayConfigDetails (2, 2, 44100.0, 512);

        manager.addNode (std::move (audioInput), audioIn);
        addIONode (manager, IOProcessor::midiInputNode, midiIn);
        manager.addNode (std::move (node), effect);
        addIONode (manager, IOProcessor::audioOutputNode, audioOut);
        addIONode (manager, IOProcessor::midiOutputNode, midiOut);

        // Both links are made under one suspension. Suspensions nest, so the call with true below
        // must match this one, or later changes would never rebuild the graph.
        manager.setRebuildGraphOnChange (false);
        // The final true links a stereo pair: the call names channel 0 only, yet channel 1 is
        // wired to channel 1 as well. With false, just the named channels are linked.
        manager.createAndAddConnection (audioIn, 0, effect, 0, true);
        manager.createAndAddConnection (effect, 0, audioOut, 0, true);
        manager.setRebuildGraphOnChange (true);
    }

    /** The product's layout with an effect's node of gain -1, so that processed audio differs
        from the input. */
    class GraphManager : public ::testing::Test
    {
    protected:
        GraphManager()
        {
            // The locator must know the manager before anything reaches it through the node, which
            // is given the same locator.
            mLocator.setAudioGraphManager (&mManager);

            auto node = std::make_unique<QRVTestNode> (&mLocator, effect, -1.0f);
            // Taken before the move below empties the unique_ptr. The graph owns the node from
            // then on, so this pointer is only borrowed.
            mNode = node.get();
            addProductLayout (mManager, std::make_unique<IOProcessor> (IOProcessor::audioInputNode), std::move (node));
        }

        // Rebuild notices are posted to the message thread: they arrive while the manager lives.
        ~GraphManager() override { qrvRunMessageLoopFor (10); }

        const Peers& inputPeers (int channel) const  { return mNode->getInputChannelDetails()[(size_t) channel].peers; }
        const Peers& outputPeers (int channel) const { return mNode->getOutputChannelDetails()[(size_t) channel].peers; }

        // Checks the graph and the node's own records together, since a change could reach one and
        // miss the other.
        void expectDefaultWiring() const
        {
            // Vectors compare element by element, so the order of the connections counts as well
            // as their content.
            const std::vector<Graph::Connection> expected { connection (1, 0, 3, 0), connection (1, 1, 3, 1),
                                                            connection (3, 0, 4, 0), connection (3, 1, 4, 1) };
            EXPECT_EQ (mManager.getConnections(), expected);

            for (int channel = 0; channel < 2; ++channel)
            {
                // Exactly one peer is expected on each channel, so a link recorded twice fails
                // here just as a missing one does.
                EXPECT_EQ (inputPeers (channel), (Peers { { audioIn, channel } }));
                EXPECT_EQ (outputPeers (channel), (Peers { { audioOut, channel } }));
            }
        }

        /** One block of noise through the graph; returns the gain that the graph applied. */
        float renderGain()
        {
            const auto input = makeNoise (256, 9);
            const auto rendered = render (mManager, input, { 256 });
            // One sample of channel 0 is enough, because the gain is constant: -1 means the effect
            // processed it, 1 that it was bypassed, 0 that nothing reached the output. Channel 1
            // is not looked at.
            return rendered.audio[0][100] / input[0][100];
        }

        // Log lines go to a log file in here; it outlives the locator's logger.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        // Declared after the locator whose address it takes, so it is built later and destroyed
        // earlier.
        QRVAudioGraphManager mManager { &mLocator };
        QRVTestNode* mNode = nullptr;
    };

    // A plain int is enough for the count, as the notices are delivered by the message loop that
    // the test itself runs.
    struct CountingListener : QRVAudioGraphManagerInterface::GraphListener
    {
        void graphRebuilt() override { ++mCalls; }
        int mCalls = 0;
    };
}

TEST_F (GraphManager, AnswersForTheProductLayout)
{
    expectDefaultWiring();

    EXPECT_EQ (mManager.getNodeProcessor (effect), mNode);
    // Ids 1, 2, 4 and 5 are in the graph but are input or output nodes, while 0, 6 and -1 name no
    // node. Both kinds give null, so null does not prove that an id is unused.
    for (int id : { 0, audioIn, midiIn, audioOut, midiOut, 6, -1 })
        EXPECT_EQ (mManager.getNodeProcessor (id), nullptr) << id;
    EXPECT_EQ (mManager.getNodeProcessors(), juce::Array<QRVNodeInterface*> { mNode });

    EXPECT_EQ (mManager.getSourceNodeToDestination (audioOut, 0), effect);
    EXPECT_EQ (mManager.getSourceNodeToDestination (audioOut, 1), effect);
    EXPECT_EQ (mManager.getSourceNodeToDestination (effect, 1), audioIn);
    // Nothing feeds the MIDI output in this layout, and -1 is the answer for a destination without
    // a source.
    EXPECT_EQ (mManager.getSourceNodeToDestination (midiOut, Graph::MIDI_CHANNEL_INDEX), -1);

    EXPECT_TRUE (mManager.connectionExists (audioIn, 1, effect, 1));
    EXPECT_FALSE (mManager.connectionExists (audioIn, 1, effect, 0));
    EXPECT_TRUE (mManager.sourceHasConnectionToDestination (audioIn, effect));
    EXPECT_FALSE (mManager.sourceHasConnectionToDestination (effect, audioIn));
    // Only direct links count: the input does reach the output, but by way of the effect.
    EXPECT_FALSE (mManager.sourceHasConnectionToDestination (audioIn, audioOut));
    EXPECT_FALSE (mManager.sourceHasConnectionToDestination (9, effect));

    EXPECT_TRUE (mManager.destinationContainsAnyConnections (effect, 1));
    EXPECT_FALSE (mManager.destinationContainsAnyConnections (effect, 2));
    // The output's channel 0 does have a connection, yet the answer is false, because the question
    // is answered only for nodes of the effect's kind.
    EXPECT_FALSE (mManager.destinationContainsAnyConnections (audioOut, 0)) << "not a node base";

    EXPECT_EQ (mManager.getProcessorGroup (0), nullptr);
    EXPECT_EQ (mManager.getProcessorGroupBank (-1), nullptr);
}

TEST_F (GraphManager, MidiConnectionsReachTheGraphButNotTheNodesBookkeeping)
{
    mManager.createAndAddConnection (midiIn, Graph::MIDI_CHANNEL_INDEX, effect, Graph::MIDI_CHANNEL_INDEX, false);

    EXPECT_TRUE (mManager.connectionExists (midiIn, Graph::MIDI_CHANNEL_INDEX, effect, Graph::MIDI_CHANNEL_INDEX));
    EXPECT_TRUE (mManager.sourceHasConnectionToDestination (midiIn, effect));
    // The MIDI link adds neither a third channel entry nor a second peer on channel 0, so code
    // that walks these details sees audio links only.
    EXPECT_EQ (mNode->getInputChannelDetails().size(), 2u);
    EXPECT_EQ (inputPeers (0).size(), 1u);
}

// The bookkeeping must describe the graph: a connection that the graph refused (an unknown node,
// a duplicate, a channel the node lacks) or never held leaves it as it was.
TEST_F (GraphManager, RefusedConnectionsLeaveTheBookkeepingUntouched)
{
    QRVTestLogCapture log;

    // In turn: a source node that does not exist, a stereo pair already linked, an input channel
    // past the node's two, a MIDI source into an audio input, and the removal of a crossed link
    // from 0 to 1 that was never made.
    mManager.createAndAddConnection (-1, 0, effect, 0, false);
    mManager.createAndAddConnection (audioIn, 0, effect, 0, true);
    mManager.createAndAddConnection (audioIn, 1, effect, 2, false);
    mManager.createAndAddConnection (audioIn, Graph::MIDI_CHANNEL_INDEX, effect, 0, false);
    mManager.findAndRemoveConnection (audioIn, 0, effect, 1, false);

    expectDefaultWiring();
    // The refusals stay silent. A line here would mean that the node had been told of a change the
    // graph did not make.
    EXPECT_EQ (log.getLines().size(), 0);
}

TEST_F (GraphManager, ConnectionChangesOnChannelsTheNodeLacksAreLoggedAndIgnored)
{
    QRVTestLogCapture log;

    // The node is called directly, without the graph's own checks in front of it. Three channels,
    // two sides and two operations make the 12 log lines expected below.
    for (int channel : { Graph::MIDI_CHANNEL_INDEX, 2, -1 })
        for (auto side : { QRVInputOutput::input, QRVInputOutput::output })
            for (auto operation : { QRVAddOrRemove::add, QRVAddOrRemove::remove })
                EXPECT_NO_THROW (mNode->connectionChanged (side, operation, channel, { midiIn, Graph::MIDI_CHANNEL_INDEX }));

    expectDefaultWiring();
    EXPECT_EQ (log.countLinesContaining ("ignored a connection change"), 12);
}

TEST_F (GraphManager, RemovalsUpdateGraphAndBookkeepingTogether)
{
    // With true, the removal takes the whole stereo pair: channel 0 is named, and channel 1 is
    // expected to be gone too.
    mManager.findAndRemoveConnection (audioIn, 0, effect, 0, true);
    EXPECT_FALSE (mManager.sourceHasConnectionToDestination (audioIn, effect));
    EXPECT_FALSE (mManager.destinationContainsAnyConnections (effect, 0));
    EXPECT_FALSE (mManager.destinationContainsAnyConnections (effect, 1));

    // This removal concerns one destination channel only, so of the two links left, 3 to 4 on
    // channel 0 must survive.
    mManager.removeAllConnectionsToDestination (audioOut, 1);
    EXPECT_EQ (mManager.getConnections(), (std::vector<Graph::Connection> { connection (3, 0, 4, 0) }));
    EXPECT_TRUE (mNode->getOutputChannelDetails()[0].connected);
    EXPECT_FALSE (mNode->getOutputChannelDetails()[1].connected);
}

//==============================================================================
TEST_F (GraphManager, ConnectionsTreeRoundTripsWithNamedNodesAndChannels)
{
    // Adds a MIDI link so that the tree has to carry both kinds of channel.
    mManager.createAndAddConnection (midiIn, Graph::MIDI_CHANNEL_INDEX, effect, Graph::MIDI_CHANNEL_INDEX, false);
    const auto tree = mManager.getConnectionsValueTree ("Connections");

    EXPECT_TRUE (tree.hasType ("Connections"));
    // The effect's channels are written by name, those of the input and output nodes as numbers.
    // The same MIDI channel is therefore "4096" at its source and "MidiChannelIndex" at its
    // destination. Rows follow the graph's order, by source node and channel.
    const juce::StringArray expected[] {
        { "AudioInputNode", "0", "QRVTiravoNode_Main", "AudioIn0" },
        { "AudioInputNode", "1", "QRVTiravoNode_Main", "AudioIn1" },
        { "MidiInputNode", "4096", "QRVTiravoNode_Main", "MidiChannelIndex" },
        { "QRVTiravoNode_Main", "AudioOut0", "AudioOutputNode", "0" },
        { "QRVTiravoNode_Main", "AudioOut1", "AudioOutputNode", "1" },
    };
    ASSERT_EQ (tree.getNumChildren(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto child = tree.getChild (i);
        EXPECT_TRUE (child.hasType (QRVAudioGraphManager::CONNECTION_IDENTIFIER));
        ASSERT_EQ (child.getNumProperties(), 4);
        EXPECT_EQ (child.getPropertyName (0), QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER);
        EXPECT_EQ (child.getPropertyName (3), QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER);

        const juce::StringArray values { child[QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER].toString(),
                                         child[QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER].toString(),
                                         child[QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER].toString(),
                                         child[QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER].toString() };
        EXPECT_EQ (values, expected[i]) << "child " << i;
    }

    // Reading it back into a rewired graph restores it, bookkeeping included (not doubled).
    mManager.findAndRemoveConnection (effect, 0, audioOut, 0, true);
    // The graph now lacks links that the tree has and has links that the tree lacks, so restoring
    // must both add and remove.
    mManager.createAndAddConnection (audioIn, 0, audioOut, 0, true);

    QRVTestLogCapture log;
    mManager.setConnectionsValueTree (tree);
    // Comparing the XML text covers the nodes, the channels and the order of the children in one
    // step.
    EXPECT_EQ (mManager.getConnectionsValueTree ("Connections").toXmlString(), tree.toXmlString());
    EXPECT_EQ (inputPeers (1), (Peers { { audioIn, 1 } }));
    EXPECT_EQ (outputPeers (0), (Peers { { audioOut, 0 } }));
    EXPECT_EQ (log.getLines().size(), 0);
}

TEST_F (GraphManager, ChannelTextWithoutDigitsOnAnIONodeReadsAsChannelZero)
{
    // Where channel 0 is meant, the text reads as the wiring it names, and nothing is logged.
    auto tree = mManager.getConnectionsValueTree ("Connections");
    // A ValueTree is a handle to shared data, so setting a property on the returned child changes
    // tree itself.
    tree.getChild (0).setProperty (QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "abc", nullptr);

    QRVTestLogCapture log;
    mManager.setConnectionsValueTree (tree);
    expectDefaultWiring();
    EXPECT_EQ (log.getLines().size(), 0);

    // Where channel 1 is meant, channel 0 would feed both of the node's inputs: that wiring is
    // refused for the default one.
    tree.getChild (1).setProperty (QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "abc", nullptr);
    mManager.setConnectionsValueTree (tree);
    expectDefaultWiring();
    // The capture spans both loads, so a count of one also shows that the first load did not fall
    // back.
    EXPECT_EQ (log.countLinesContaining ("default stereo wiring"), 1);
}

// An old preset without connections, or a damaged state, must not leave the plug-in silent.
TEST_F (GraphManager, MissingEmptyOrGarbledConnectionsTreesFallBackToTheDefaultWiring)
{
    // Its four children are numbered as the cases below use them: 0 and 1 run from the input to
    // the effect, 2 and 3 from the effect to the output.
    const auto valid = mManager.getConnectionsValueTree ("Connections");

    const auto garble = [&valid] (int child, const juce::Identifier& property, const juce::String& value)
    {
        // A deep copy is needed, since a plain copy of the handle would garble valid for all later
        // cases.
        auto tree = valid.createCopy();
        tree.getChild (child).setProperty (property, value, nullptr);
        return tree;
    };

    juce::ValueTree onlyInputs ("Connections");
    // Copies are appended because a tree node can have only one parent, and valid must keep its
    // children.
    onlyInputs.appendChild (valid.getChild (0).createCopy(), nullptr);
    onlyInputs.appendChild (valid.getChild (1).createCopy(), nullptr);

    juce::ValueTree otherChildren ("Connections");
    otherChildren.appendChild (juce::ValueTree ("Something"), nullptr);

    const auto without = [&valid] (int child)
    {
        auto tree = valid.createCopy();
        tree.removeChild (child, nullptr);
        return tree;
    };

    auto noOutputChannel = valid.createCopy();
    // The channel is absent here instead of unreadable. Taken as channel 0, it would put both of
    // the effect's outputs on the left and leave the right silent.
    noOutputChannel.getChild (3).removeProperty (QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER, nullptr);

    // Keeps all four default links and adds the input's channel 0 to output 0. With the effect's
    // gain of -1, that output would sum x and -x to silence, so having every default link is not
    // enough for a tree to be accepted.
    auto extraDryLink = valid.createCopy();
    auto dry = valid.getChild (0).createCopy();
    dry.setProperty (QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER, "AudioOutputNode", nullptr);
    dry.setProperty (QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER, "0", nullptr);
    extraDryLink.appendChild (dry, nullptr);

    struct Case { const char* what; juce::ValueTree tree; };
    const Case cases[] {
        { "missing", juce::ValueTree() },
        { "empty", juce::ValueTree ("Connections") },
        { "no connection children", otherChildren },
        { "unknown destination node", garble (0, QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER, "ERROR") },
        { "unknown channel name", garble (3, QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "AudioOut7") },
        { "MIDI channel into an audio input", garble (0, QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "4096") },
        { "channel beyond the int range", garble (1, QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "99999999999999") },
        { "nothing reaches the output", onlyInputs },
        // One output channel silent, or carrying both sources.
        { "right channel's link to the output missing", without (3) },
        { "right input's link to the node missing", without (1) },
        { "output channel attribute missing", noOutputChannel },
        { "input also wired straight to the output", extraDryLink },
    };

    for (const auto& [what, tree] : cases)
    {
        SCOPED_TRACE (what);
        // Breaks the default wiring first, so that the check below passes only if the load
        // restored it, not because it did nothing.
        mManager.findAndRemoveConnection (audioIn, 0, effect, 0, true);

        // A new capture for each case keeps the count at one line per fallback.
        QRVTestLogCapture log;
        mManager.setConnectionsValueTree (tree);
        expectDefaultWiring();
        EXPECT_EQ (log.countLinesContaining ("default stereo wiring"), 1);
    }
}

//==============================================================================
TEST_F (GraphManager, SuspensionsNestAndAnUnmatchedResumeSuspendsNothing)
{
    mManager.prepareToPlay (44100.0, 512);
    // Clears the mark left by preparing, so the checks below report only rebuilds caused by this
    // test.
    mManager.consumeSequenceRebuilt();

    // Two suspensions need two resumes: the first resume leaves one still open and must not
    // rebuild, the second closes it and rebuilds with the link change made meanwhile.
    mManager.setRebuildGraphOnChange (false);
    mManager.setRebuildGraphOnChange (false);
    mManager.findAndRemoveConnection (effect, 0, audioOut, 0, true);
    mManager.setRebuildGraphOnChange (true);
    EXPECT_FALSE (mManager.consumeSequenceRebuilt());
    EXPECT_EQ (renderGain(), -1.0f) << "the old sequence plays on while suspended";

    mManager.setRebuildGraphOnChange (true);
    EXPECT_TRUE (mManager.consumeSequenceRebuilt());
    EXPECT_EQ (renderGain(), 0.0f);

    QRVTestLogCapture log;
    mManager.setRebuildGraphOnChange (true);
    // Drops any rebuild that the extra resume itself caused, so the next check answers for the new
    // connection alone.
    mManager.consumeSequenceRebuilt();
    mManager.createAndAddConnection (effect, 0, audioOut, 0, true);
    EXPECT_TRUE (mManager.consumeSequenceRebuilt()) << "an unmatched resume must not suspend rebuilds";
    EXPECT_EQ (log.countLinesContaining ("without a matching suspension"), 1);
}

TEST_F (GraphManager, BypassReleasesAndRestoresTheNodeAndPassesAudioThrough)
{
    mManager.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (mNode->isPrepared());
    ASSERT_TRUE (mManager.isGraphPrepared());
    EXPECT_EQ (renderGain(), -1.0f);

    mManager.setNodeBypassed (effect, true);
    EXPECT_FALSE (mNode->isPrepared());
    EXPECT_EQ (mNode->mReleaseCount, 1);
    EXPECT_TRUE (mManager.getNodeBypassed (effect));
    EXPECT_TRUE ((bool) mNode->getStateTree()["Bypassed"]);
    EXPECT_TRUE (mNode->isNodeBypassed());
    // The resync request belongs to switching on, so it must not be raised by switching off.
    EXPECT_FALSE (mNode->consumeResyncAfterUnbypass());
    // The released node is not needed for this: the graph passes the input through unchanged.
    EXPECT_EQ (renderGain(), 1.0f);

    mManager.setNodeBypassed (effect, false);
    EXPECT_TRUE (mNode->isPrepared());
    // One preparation came from prepareToPlay, the second from switching back on.
    EXPECT_EQ (mNode->mPrepareCount, 2);
    EXPECT_FALSE (mManager.getNodeBypassed (effect));
    EXPECT_TRUE (mNode->consumeResyncAfterUnbypass());
    EXPECT_EQ (renderGain(), -1.0f);

    // Bypassing twice changes nothing more.
    mManager.setNodeBypassed (effect, false);
    EXPECT_EQ (mNode->mPrepareCount, 2);
}

TEST_F (GraphManager, BypassedNodeStillPreparedReleasesItselfAndAnUnpreparedOnePreparesItself)
{
    mManager.prepareToPlay (44100.0, 512);

    // Bypassed behind the manager's back: the node's bypassed call releases it.
    mManager.getNodeForId (effect)->setBypassed (true);
    // Rendering is the step that matters here, as the release happens within the block. The next
    // two checks require the processor and the graph's node to agree on it.
    EXPECT_EQ (renderGain(), 1.0f);
    EXPECT_FALSE (mNode->isPrepared());
    EXPECT_FALSE (mManager.getNodeForId (effect)->isPrepared());

    mManager.getNodeForId (effect)->setBypassed (false);
    // The block that finds the node unprepared must already come out processed, not silent or
    // passed through.
    EXPECT_EQ (renderGain(), -1.0f);
    EXPECT_TRUE (mNode->isPrepared());
    EXPECT_EQ (mNode->mPrepareCount, 2);
}

TEST_F (GraphManager, ConnectionsTreeBringsBypassInLineWithTheNodesProperty)
{
    mManager.prepareToPlay (44100.0, 512);
    const auto tree = mManager.getConnectionsValueTree ("Connections");

    mNode->getStateTree().setProperty ("Bypassed", true, nullptr);
    // The tree holds connections only, so the bypass can come from nowhere but the node's own
    // property.
    mManager.setConnectionsValueTree (tree);
    EXPECT_TRUE (mNode->isNodeBypassed());
    EXPECT_FALSE (mNode->isPrepared());
    EXPECT_EQ (renderGain(), 1.0f);
}

TEST_F (GraphManager, ListenersHearOfEveryRebuildAsynchronously)
{
    CountingListener listener, removed;
    mManager.addGraphListener (&listener);
    // Registering twice must still give one call per rebuild, and the null added below must be
    // ignored.
    mManager.addGraphListener (&listener);
    mManager.addGraphListener (&removed);
    mManager.addGraphListener (nullptr);
    mManager.removeGraphListener (&removed);

    mManager.prepareToPlay (44100.0, 512);
    // Still zero right after the rebuild, because the notice is posted and the message loop has
    // not run yet.
    EXPECT_EQ (listener.mCalls, 0);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return listener.mCalls == 1; }));

    mManager.findAndRemoveConnection (audioIn, 0, effect, 0, false);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return listener.mCalls == 2; }));
    // Leaves time for a surplus call, such as one from the double registration, which the wait
    // above would not notice.
    qrvRunMessageLoopFor (20);
    EXPECT_EQ (listener.mCalls, 2);
    EXPECT_EQ (removed.mCalls, 0);
}

TEST_F (GraphManager, LatencyChangeFlagIsRaisedByNodesAndLoweredByTheNextRebuild)
{
    mManager.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (mManager.didAnyNodeLatencyChanged());

    mManager.notifyLatencyChangeInGraphNode();
    EXPECT_TRUE (mManager.didAnyNodeLatencyChanged());

    mManager.rebuildGraph();
    EXPECT_FALSE (mManager.didAnyNodeLatencyChanged());
}

//==============================================================================
// A host prepares the instance on its own thread, and the rebuild that runs there releases the
// nodes it finds switched off, while the message thread switches the effect's node on and the
// audio thread runs blocks. Two small hooks hold the threads at the two steps that must not
// interleave (both answer the graph's question for a bypass parameter, which the rebuild asks at
// its release check and the switch asks right after preparing the node), each for a bounded time.
namespace
{
    // The waits are bounded because a manager that keeps the two steps apart holds one thread back
    // until the other has finished. The awaited signal then cannot come, and the waiter must go on
    // by itself.
    constexpr int rendezvousMilliseconds = 250;

    /** The graph's audio input, which runs a hook when the given thread asks it for its bypass
        parameter: the rebuild's release check asks each prepared node in turn, this one right
        before the effect's. */
    class PausingInput : public IOProcessor
    {
    public:
        PausingInput() : IOProcessor (audioInputNode) {}

        void pauseOn (std::thread::id thread, std::function<void()> hook)
        {
            // The hook is set before the thread id, since a matching id is what allows
            // getBypassParameter to touch it.
            mHook = std::move (hook);
            mThread.store (thread);
        }

        juce::AudioProcessorParameter* getBypassParameter() const override
        {
            if (mThread.load() == std::this_thread::get_id())
            {
                // A default id matches no running thread, so clearing it before the call makes the
                // hook run once per pauseOn.
                mThread.store ({});
                mHook();
            }
            // Null tells the graph that this processor has no bypass parameter of its own.
            return nullptr;
        }

    private:
        mutable std::atomic<std::thread::id> mThread {};
        std::function<void()> mHook;
    };

    /** Silent while unprepared, as the effect's node is; on the message thread, runs a hook when
        asked for its bypass parameter while prepared and still flagged as switched off: the
        moment of a switch on between the node's preparation and its flags. */
    class SwitchingNode : public QRVTestNode
    {
    public:
        using QRVTestNode::QRVTestNode;

        // Silence gives a third outcome: for an input of 0.5, a node that processes gives -0.5, a
        // bypassed one 0.5, and one switched on but left unprepared 0.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            if (isPrepared())
                QRVTestNode::processBlock (buffer, midi);
            else
                buffer.clear();
        }

        using QRVTestNode::processBlock;

        juce::AudioProcessorParameter* getBypassParameter() const override
        {
            // The thread is checked first, so the audio and host threads never read the hook,
            // which is not atomic. The exchange empties it before calling, so it runs once even if
            // the graph asks again.
            if (juce::MessageManager::existsAndIsCurrentThread() && isPrepared() && isNodeBypassed() && mDuringSwitchOn)
                std::exchange (mDuringSwitchOn, {}) ();
            return nullptr;
        }

        mutable std::function<void()> mDuringSwitchOn;
    };

    /** A host's audio thread: blocks of a constant 0.5 through the graph until destroyed. */
    class BlockLoop
    {
    public:
        explicit BlockLoop (juce::AudioProcessor& graph) : mThread ([this, &graph] { _run (graph); }) {}
        // The thread uses the graph until it is joined, so the graph must outlive this object.
        ~BlockLoop() { mStop = true; mThread.join(); }

        /** The first output sample of a block that began after this call. */
        float nextOutput() const
        {
            // Waits for two more blocks because one may be under way already. If 10 are done,
            // block 11 may have begun before the call, but block 12 cannot have.
            const int seen = mBlocks.load();
            while (mBlocks.load() < seen + 2)
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            return mLastOutput.load();
        }

    private:
        void _run (juce::AudioProcessor& graph)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;

            while (! mStop)
            {
                // The graph writes its output into this same buffer, so it is refilled each time.
                // Otherwise a gain of -1 would flip the sign with every block.
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, buffer.getNumSamples());
                graph.processBlock (buffer, midi);
                // Stored before the count goes up, so a reader that sees the new count finds this
                // block's sample or a later one.
                mLastOutput = buffer.getSample (0, 0);
                ++mBlocks;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }

        std::atomic<bool> mStop { false };
        std::atomic<int> mBlocks { 0 };
        std::atomic<float> mLastOutput { 0.0f };
        // Declared last, so the atomics above are initialised before the thread starts and reads
        // them.
        std::thread mThread;
    };
}

TEST (GraphManagerTsan, NodeSwitchedOnWhileAHostThreadRebuildsComesOutPreparedAndProcessing)
{
    const QRVDeadlockGuard guard ("switch on during a host thread's rebuild");

    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    QRVAudioGraphManager manager (&locator);
    locator.setAudioGraphManager (&manager);

    auto input = std::make_unique<PausingInput>();
    auto node = std::make_unique<SwitchingNode> (&locator, effect, -1.0f);
    // References are taken before the move hands both processors to the graph, which keeps them
    // alive until the manager is destroyed.
    auto& pausing = *input;
    auto& switching = *node;
    addProductLayout (manager, std::move (input), std::move (node));

    manager.prepareToPlay (44100.0, 512);
    // Sets the starting point: the node is released and flagged as off while the rest of the graph
    // stays prepared.
    manager.setNodeBypassed (effect, true);
    ASSERT_FALSE (switching.isPrepared());

    // Declared after the manager, so its thread is stopped and joined before the manager is
    // destroyed.
    const BlockLoop audio (manager);
    EXPECT_EQ (audio.nextOutput(), 0.5f) << "switched off, the input passes";

    // An event keeps its signal until a wait takes it, so it does not matter which thread arrives
    // first.
    juce::WaitableEvent rebuildAtReleaseCheck, switchHalfWay, rebuildDone;

    // The host prepares again with the same settings: the rebuild runs on its thread.
    std::thread host ([&]
    {
        pausing.pauseOn (std::this_thread::get_id(), [&]
        {
            rebuildAtReleaseCheck.signal();
            switchHalfWay.wait (rendezvousMilliseconds);
        });
        manager.prepareToPlay (44100.0, 512);
        rebuildDone.signal();
    });

    // Runs when the node is prepared but still flagged as off. It lets the paused rebuild go on
    // and gives it time to finish. If the two could interleave, the rebuild would see a prepared,
    // switched-off node and release it, and the switch would then clear the flag on an unprepared
    // node.
    switching.mDuringSwitchOn = [&]
    {
        switchHalfWay.signal();
        rebuildDone.wait (rendezvousMilliseconds);
    };

    // The result is kept and asserted only after the join, since leaving the test with the host
    // thread still joinable would end the whole program.
    const bool rebuildPaused = rebuildAtReleaseCheck.wait (5000);
    manager.setNodeBypassed (effect, false);
    host.join();
    ASSERT_TRUE (rebuildPaused);

    EXPECT_FALSE (manager.getNodeForId (effect)->isBypassed());
    EXPECT_TRUE (switching.isPrepared());
    EXPECT_TRUE (manager.getNodeForId (effect)->isPrepared());
    // The input of 0.5 times the gain of -1. A result of 0 would mean the node was left released,
    // 0.5 that it was still bypassed.
    EXPECT_EQ (audio.nextOutput(), -0.5f) << "switched on, the node processes";

    // The rebuild's notice arrives while the manager lives.
    qrvRunMessageLoopFor (10);
}

} // namespace
} // namespace QRVAudioGraphManagerTest
