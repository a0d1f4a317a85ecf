#include "core/parameters/QRVParameterTestSupport.h"

#include "core/messaging/QRVMessageManager.h"
#include "core/modulation/QRVModulationConnection.h"
#include "core/modulation/QRVModulationManager.h"
#include "engine/graph/QRVAudioGraphManager.h"
#include "engine/graph/QRVGraphTestProcessors.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTestNode.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

namespace QRVParameterGraphWiringTest
{
namespace
{

using namespace QRVGraphTest;

namespace
{
    using Peers = std::vector<QRVNodeAndChannel>;

    constexpr int audioIn = 1, midiIn = 2, effect = 3, audioOut = 4;
    enum { input = 0, morph = 3 };

    /** An instance as the product builds it: the parameters, a real graph manager holding the
        I/O nodes and the effect's node wired in stereo, and the modulation manager, all reached
        through the locator. The node trees come from the graph, not from a stand-in. */
    class GraphWiring : public ::testing::Test
    {
    protected:
        GraphWiring()
        {
            mLocator.setMessageManager (&mBus);
            mLocator.setParameterManager (&mParameters);
            mLocator.setAudioGraphManager (&mGraph);
            mGraph.setPlayConfigDetails (2, 2, 44100.0, 512);
            mParameters.registerParameters (mProcessor);

            auto node = std::make_unique<QRVTestNode> (&mLocator, effect);
            mNode = node.get();
            addIONode (mGraph, IOProcessor::audioInputNode, audioIn);
            addIONode (mGraph, IOProcessor::midiInputNode, midiIn);
            mGraph.addNode (std::move (node), effect);
            addIONode (mGraph, IOProcessor::audioOutputNode, audioOut);

            mGraph.setRebuildGraphOnChange (false);
            mGraph.createAndAddConnection (audioIn, 0, effect, 0, true);
            mGraph.createAndAddConnection (effect, 0, audioOut, 0, true);
            mGraph.setRebuildGraphOnChange (true);

            mModulation = std::make_unique<QRVModulationManager> (&mLocator);
            mLocator.setModulationManager (mModulation.get());
        }

        ~GraphWiring() override
        {
            mLocator.setModulationManager (nullptr);
            qrvRunMessageLoopFor (10);
        }

        QRVParameter& parameter (int index) { return *mParameters.getParameterForID (index); }
        const Peers& inputPeers (int channel) const { return mNode->getInputChannelDetails()[(size_t) channel].peers; }

        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVBareProcessor mProcessor;
        QRVParameterManager mParameters { &mLocator };
        QRVAudioGraphManager mGraph { &mLocator };
        QRVTestNode* mNode = nullptr;
        std::unique_ptr<QRVModulationManager> mModulation;
    };
}

TEST_F (GraphWiring, NodeValueTreeIsTheLiveStateTreeOfTheGraphsNode)
{
    auto& tree = mParameters.getNodeValueTree (effect);
    EXPECT_EQ (&tree, &mNode->getStateTree());
    EXPECT_EQ (tree.getType().toString(), "QRVTiravoNode_Main");

    // Both ways: what the node writes, a control reads, and the other way round.
    mNode->getStateTree().setProperty ("SubPresetName", "Warm", nullptr);
    EXPECT_EQ (tree.getProperty ("SubPresetName").toString(), "Warm");
    tree.setProperty ("Bypassed", true, nullptr);
    EXPECT_TRUE (mGraph.getNodeBypassed (effect));
}

TEST_F (GraphWiring, IdsWithoutANodeBaseGiveAnInvalidTree)
{
    // The I/O nodes are no node bases; the others have no node at all.
    for (const int nodeID : { -1, 0, audioIn, midiIn, audioOut, 5, 99 })
    {
        SCOPED_TRACE (nodeID);
        EXPECT_FALSE (mParameters.getNodeValueTree (nodeID).isValid());
    }

    // Assigning to the answer for an unknown id never reaches the next caller, nor the node.
    mParameters.getNodeValueTree (99) = juce::ValueTree ("Stray");
    EXPECT_FALSE (mParameters.getNodeValueTree (99).isValid());
    EXPECT_EQ (mParameters.getNodeValueTree (effect).getType().toString(), "QRVTiravoNode_Main");
}

TEST_F (GraphWiring, LiveValueAddsTheNodesModulationOffsetWithinTheUnitRange)
{
    struct Case { float value, offset, live; };
    const Case cases[] { { 0.5f, 0.0f, 0.5f }, { 0.5f, 0.2f, 0.7f }, { 0.5f, -0.3f, 0.2f },
                         { 0.9f, 0.4f, 1.0f }, { 0.1f, -0.6f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " + " + juce::String (c.offset));
        parameter (morph).setValue (c.value);
        mNode->getParameterHandler().setModulationValue (parameter (morph).getParamInfo().nodeParameterIndex, c.offset);

        EXPECT_NEAR (mParameters.getLiveParameterValue (morph), c.live, 1.0e-6f);
        // The offset belongs to its own parameter only.
        EXPECT_NEAR (mParameters.getLiveParameterValue (input), parameter (input).getValue(), 1.0e-6f);
    }
}

TEST_F (GraphWiring, AssignmentsAreRefusedByTheGraphAndLeaveTheNodesBookkeepingAlone)
{
    // The effect has no modulator node, so the graph takes no link from it; the settings still go
    // to the node's live state tree, where presets keep them.
    const auto& info = parameter (input).getParamInfo();
    const auto connectionsBefore = mGraph.getConnections();
    const double value = parameter (input).getValue();
    const float amount = (float) (value + 0.25 > 1.0 ? 1.0 - value : 0.25);

    for (const int modulator : { 1, 2 })
    {
        SCOPED_TRACE (modulator);
        const auto link = QRVModulationConnection::forAssignment (info, modulator);
        ASSERT_EQ (link.destinationChannel, modulator - 1); // one of the node's input channels

        EXPECT_FALSE (mModulation->isNewModConnectionAcceptable (input, modulator));
        mModulation->createModulationConnection (input, modulator, false);

        EXPECT_FALSE (mGraph.connectionExists (link.sourceNode, link.sourceChannel, link.destinationNode, link.destinationChannel));
        EXPECT_FALSE (link.existsIn (&mLocator));
        EXPECT_EQ (inputPeers (link.destinationChannel), (Peers { { audioIn, link.destinationChannel } }));
        EXPECT_FLOAT_EQ ((float) (double) mNode->getStateTree().getProperty (info.getModIdentifier (QRVParamInfo::ModAmount, modulator)), amount);

        mModulation->createDepthModulationConnection (input, modulator, 0, false, false);
        EXPECT_EQ (inputPeers (link.destinationChannel), (Peers { { audioIn, link.destinationChannel } }));
        EXPECT_FLOAT_EQ (mModulation->getDepthModulationRange (input, modulator), amount);

        const auto record = mModulation->removeModulationConnection (input, modulator, false);
        EXPECT_TRUE (record.mRemoved);
        EXPECT_TRUE (record.mHadDepthModulation);
        EXPECT_FLOAT_EQ (record.mDepthModulation.mDepthRange, amount);
        EXPECT_EQ (inputPeers (link.destinationChannel), (Peers { { audioIn, link.destinationChannel } }));
    }

    EXPECT_EQ (mGraph.getConnections(), connectionsBefore);
}

TEST_F (GraphWiring, TheGraphQueriesAnswerThatThereIsNoModulatorNode)
{
    EXPECT_FALSE (QRVModulationConnection::modulatorNodeExists (&mLocator));
    EXPECT_FALSE (QRVModulationConnection::modulatorNodeTakesAssignments (&mLocator));
    EXPECT_FALSE (QRVModulationConnection::nodeFeedsModulatorNode (&mLocator, effect));

    // The queries read the graph itself: the wiring between real nodes is seen.
    const QRVModulationConnection wire { audioIn, 0, effect, 0 };
    EXPECT_TRUE (wire.existsIn (&mLocator));
    wire.removeFrom (&mLocator);
    EXPECT_FALSE (mGraph.connectionExists (audioIn, 0, effect, 0));
    EXPECT_TRUE (inputPeers (0).empty());
    wire.addTo (&mLocator);
    EXPECT_EQ (inputPeers (0), (Peers { { audioIn, 0 } }));

    // Without a locator or a graph every call is a safe no-op.
    QRVTestLocator bare;
    for (auto* locator : { static_cast<QRVProcessorInterface*> (nullptr), static_cast<QRVProcessorInterface*> (&bare) })
    {
        wire.addTo (locator);
        wire.removeFrom (locator);
        EXPECT_FALSE (wire.existsIn (locator));
        EXPECT_FALSE (QRVModulationConnection::modulatorNodeExists (locator));
        EXPECT_FALSE (QRVModulationConnection::modulatorNodeTakesAssignments (locator));
        EXPECT_FALSE (QRVModulationConnection::nodeFeedsModulatorNode (locator, effect));
    }
    EXPECT_TRUE (mGraph.connectionExists (audioIn, 0, effect, 0));
}

} // namespace
} // namespace QRVParameterGraphWiringTest
