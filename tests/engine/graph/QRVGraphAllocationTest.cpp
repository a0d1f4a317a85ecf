#include "engine/graph/QRVAudioGraphManager.h"

#include "engine/graph/QRVGraphRenderHarness.h"
#include "engine/graph/QRVGraphTestProcessors.h"
#include "engine/node/QRVTestNode.h"
#include "engine/node/QRVTiravoNode.h"
#include "support/QRVAllocationCounter.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>

#include <thread>

namespace QRVGraphAllocationTest
{
namespace
{

using namespace QRVGraphTest;

// The audio thread allocates nothing while blocks render: not in the sequence's ops, not in the
// I/O processors, not when a host block is longer than the prepared size, and not while the
// message thread rebuilds and swaps in new sequences. Blocks run on a thread of their own with
// every allocation of that thread counted.
namespace
{
    constexpr int preparedBlockSize = 256;
    constexpr int largestHostBlock = 700;

    /** Host blocks of random sizes (some longer than the prepared size), each with two notes, all
        buffers made before counting starts. */
    class HostBlocks
    {
    public:
        explicit HostBlocks (int numBlocks)
            : mInput (makeNoise (largestHostBlock, 21)),
              mSizes (makeBlockSizes (numBlocks * largestHostBlock / 2, largestHostBlock, true, 4))
        {
            // Sized through setSize, whose room sums differ from the constructor's: shrinking and
            // growing back with avoidReallocating then stays within what it allocated.
            mBuffer.setSize (2, largestHostBlock);
            mMidi.ensureSize (2048);
        }

        /** Renders every block; returns the allocations made by this thread meanwhile. */
        long renderAll (juce::AudioProcessor& graph)
        {
            const QRVAllocationCounter::Scope counting;

            for (size_t block = 0; block < mSizes.size(); ++block)
            {
                const int size = mSizes[block];
                mBuffer.setSize (2, size, false, false, true);

                for (int channel = 0; channel < 2; ++channel)
                    mBuffer.copyFrom (channel, 0, mInput[(size_t) channel].data(), size);

                const juce::uint8 noteOn[] { 0x90, (juce::uint8) (block % 100), 100 };
                mMidi.clear();
                mMidi.addEvent (noteOn, 3, 0);
                mMidi.addEvent (noteOn, 3, size - 1);

                graph.processBlock (mBuffer, mMidi);
            }

            return counting.getCount();
        }

    private:
        const Signal mInput;
        const std::vector<int> mSizes;
        juce::AudioBuffer<float> mBuffer;
        juce::MidiBuffer mMidi;
    };

    long renderOnAudioThread (juce::AudioProcessor& graph, HostBlocks& blocks)
    {
        long allocations = -1;
        std::thread audioThread ([&] { allocations = blocks.renderAll (graph); });
        audioThread.join();
        return allocations;
    }

    /** In, two parallel paths of different latency that MIDI also takes, and a mix at the
        output. */
    void buildParallelPaths (Graph& graph)
    {
        graph.setPlayConfigDetails (2, 2, 48000.0, preparedBlockSize);
        addIONode (graph, IOProcessor::audioInputNode, 1);
        addIONode (graph, IOProcessor::midiInputNode, 2);
        graph.addNode (std::make_unique<DelayGainProcessor> (2, 2, 100, 0.5f, true), 3);
        graph.addNode (std::make_unique<DelayGainProcessor> (2, 2, 7, 0.5f, true), 4);
        graph.addNode (std::make_unique<DelayGainProcessor> (2, 2, 0, 1.0f, true), 5);
        addIONode (graph, IOProcessor::audioOutputNode, 6);
        addIONode (graph, IOProcessor::midiOutputNode, 7);

        for (auto [source, destination] : { std::pair<Graph::NodeID, Graph::NodeID> { 1, 3 }, { 1, 4 }, { 3, 5 }, { 4, 5 }, { 5, 6 }, { 4, 6 } })
            for (int channel = 0; channel < 2; ++channel)
                graph.addGraphConnection (connection (source, channel, destination, channel));

        for (auto [source, destination] : { std::pair<Graph::NodeID, Graph::NodeID> { 2, 3 }, { 2, 4 }, { 3, 5 }, { 4, 5 }, { 5, 7 }, { 4, 7 } })
            graph.addGraphConnection (connection (source, midiChannel, destination, midiChannel));

        graph.prepareToPlay (48000.0, preparedBlockSize);
    }

    /** The product's layout around `effect` (node 3): audio and MIDI in and out, the audio through
        the effect; prepared at 44.1 kHz. */
    void addFiveNodeLayout (QRVAudioGraphManager& manager, std::unique_ptr<juce::AudioProcessor> effect)
    {
        manager.setPlayConfigDetails (2, 2, 44100.0, preparedBlockSize);
        addIONode (manager, IOProcessor::audioInputNode, 1);
        addIONode (manager, IOProcessor::midiInputNode, 2);
        manager.addNode (std::move (effect), 3);
        addIONode (manager, IOProcessor::audioOutputNode, 4);
        addIONode (manager, IOProcessor::midiOutputNode, 5);
        manager.createAndAddConnection (1, 0, 3, 0, true);
        manager.createAndAddConnection (3, 0, 4, 0, true);
        manager.prepareToPlay (44100.0, preparedBlockSize);
    }
}

TEST (GraphAllocation, FiveNodeLayoutRendersWithoutAllocating)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    QRVTestLocator locator;
    QRVAudioGraphManager manager (&locator);
    locator.setAudioGraphManager (&manager);
    addFiveNodeLayout (manager, std::make_unique<QRVTestNode> (&locator));

    HostBlocks blocks (200);
    EXPECT_EQ (renderOnAudioThread (manager, blocks), 0);

    // The manager's rebuild notice arrives while it lives.
    qrvRunMessageLoopFor (10);
}

// The effect's node found bypassed while still prepared (prepared by a rebuild or by its own
// prepare request while it was being bypassed) releases itself in its bypassed block, on the
// audio thread: under the node's lock that the block holds already, without allocating or
// freeing anything.
TEST (GraphAllocation, BypassedEffectNodeReleasesItselfWithoutAllocating)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    QRVAudioGraphManager manager (&locator);
    locator.setAudioGraphManager (&manager);
    addFiveNodeLayout (manager, std::make_unique<QRVTiravoNode> (&locator));

    auto& node = *manager.getNodeForId (3);
    auto& effect = *manager.getNodeProcessor (3);
    ASSERT_TRUE (effect.isPrepared());
    node.setBypassed (true);

    HostBlocks blocks (200);
    EXPECT_EQ (renderOnAudioThread (manager, blocks), 0);
    EXPECT_FALSE (node.isPrepared());
    EXPECT_FALSE (effect.isPrepared());

    qrvRunMessageLoopFor (10);
}

TEST (GraphAllocation, ParallelPathsOfDifferentLatencyRenderWithoutAllocating)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    Graph graph;
    buildParallelPaths (graph);
    ASSERT_EQ (graph.getLatencySamples(), 100);

    HostBlocks blocks (200);
    EXPECT_EQ (renderOnAudioThread (graph, blocks), 0);
}

// New sequences are built and swapped in by the message thread while the audio thread renders;
// the audio thread neither builds nor deletes one.
TEST (GraphAllocation, RebuildsWhileRenderingCostTheAudioThreadNoAllocation)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    Graph graph;
    buildParallelPaths (graph);

    HostBlocks blocks (3000);
    std::atomic<bool> done { false };
    long allocations = -1;
    std::thread audioThread ([&] { allocations = blocks.renderAll (graph); done = true; });

    int rebuilds = 0;
    while (! done.load())
    {
        const auto shortcut = connection (1, rebuilds % 2, 6, rebuilds % 2);
        graph.addGraphConnection (shortcut);
        graph.removeGraphConnection (shortcut);
        rebuilds += 2;
    }

    audioThread.join();
    EXPECT_GT (rebuilds, 2);
    EXPECT_EQ (allocations, 0);
}

} // namespace
} // namespace QRVGraphAllocationTest
