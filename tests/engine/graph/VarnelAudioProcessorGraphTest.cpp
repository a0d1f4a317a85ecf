/*
 * Builds small audio graphs out of test processors, renders noise, notes or constant blocks
 * through them, and compares the result with what gains and latencies predict. The parameterised
 * tests repeat each signal check over several sample rates, prepared sizes and host block sizes.
 * The plain tests cover the graph's rules: node ids, legal connections, rebuild counting,
 * suspension, bypass and rendering while unprepared. Tests usually add nodes first, with ids
 * counting up from 1, then connect them, prepare the graph and only then render. Suspension is a
 * nesting count, where -1 suspends and +1 resumes, and offline rendering depends on it because a
 * render may have to wait for a batch to end.
 */
#include "engine/graph/VarnelAudioProcessorGraph.h"

#include "engine/graph/QRVGraphRenderHarness.h"
#include "engine/graph/QRVGraphTestProcessors.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace VarnelAudioProcessorGraphTest
{
namespace
{

using namespace QRVGraphTest;

namespace
{
    /** The graph with its rebuilds counted and its suspension reachable. */
    class ObservedGraph : public Graph
    {
    public:
        // Sets the graph's own stereo layout before any node is added. This only configures the
        // graph; a test still has to call prepareToPlay to get it prepared.
        ObservedGraph (double sampleRate = 44100.0, int blockSize = 512)
        {
            setPlayConfigDetails (2, 2, sampleRate, blockSize);
        }

        using Graph::changeRebuildSuspendCount;

        // Atomic, so the hook may run on a different thread from the test that reads the count.
        std::atomic<int> mRebuilds { 0 };

    protected:
        // Preparing and adding nodes raise the count too, so tests store it first and compare
        // differences instead of absolute values.
        void renderingSequenceRebuilt() override { ++mRebuilds; }
    };

    // Returns a borrowed pointer for later inspection; the graph's node owns the processor, so the
    // pointer is valid only as long as that node keeps it. On refusal the result is null, because
    // the processor does not survive this function in that case.
    template <typename ProcessorType, typename... Args>
    ProcessorType* addProcessor (Graph& graph, Graph::NodeID id, Args&&... args)
    {
        auto processor = std::make_unique<ProcessorType> (std::forward<Args> (args)...);
        auto* raw = processor.get();
        return graph.addNode (std::move (processor), id) != nullptr ? raw : nullptr;
    }

    // The assertions return from this helper only, not from the calling test. A refused connection
    // marks the test as failed, but the test goes on running.
    void connectStereo (Graph& graph, Graph::NodeID source, Graph::NodeID destination)
    {
        ASSERT_TRUE (graph.addGraphConnection (connection (source, 0, destination, 0)));
        ASSERT_TRUE (graph.addGraphConnection (connection (source, 1, destination, 1)));
    }

    /** Every sample of out is gain x in, `delay` samples later (silence before). */
    void expectDelayed (const Signal& input, const Signal& output, int delay, float gain)
    {
        for (size_t channel = 0; channel < input.size(); ++channel)
            for (size_t n = 0; n < input[channel].size(); ++n)
            {
                // With delay 37 and gain -1, samples 0 to 36 must be 0 and sample 37 must be minus
                // input sample 0. The comparison is done in int and comes first, so the unsigned
                // subtraction n - delay is evaluated only when it cannot wrap below zero.
                const float expected = (int) n >= delay ? gain * input[channel][n - (size_t) delay] : 0.0f;
                ASSERT_NEAR (output[channel][n], expected, 1.0e-6f) << "channel " << channel << ", sample " << n;
            }
    }

    //==============================================================================
    struct Setup
    {
        double sampleRate;
        // Used both to configure the graph and to prepare it, so the two never disagree within a
        // setup.
        int preparedBlockSize;
        // Upper limit for the blocks handed to the graph. It may exceed the prepared size, as with
        // 9000 against 4096, which forces the graph to process one host block in several chunks.
        int largestHostBlock;
        // When true, block lengths vary from 1 up to the largest host block instead of staying at
        // that size.
        bool randomBlockSizes;
    };

    // GoogleTest finds this overload by argument-dependent lookup and uses it to show the
    // parameter of a test. The second setup prints as "48000 Hz, prepared 64, host blocks 1..200".
    void PrintTo (const Setup& setup, std::ostream* stream)
    {
        *stream << setup.sampleRate << " Hz, prepared " << setup.preparedBlockSize << ", host blocks "
                << (setup.randomBlockSizes ? "1.." : "") << setup.largestHostBlock;
    }

    // Each TEST_P on this fixture runs once per Setup with a fresh graph, so no state carries over
    // from one setup to the next.
    class GraphRender : public ::testing::TestWithParam<Setup>
    {
    protected:
        GraphRender() : mGraph (GetParam().sampleRate, GetParam().preparedBlockSize) {}

        // Called by the tests after all nodes and connections are in place, so that the sequence
        // and the reported latency describe the finished graph.
        void prepare() { mGraph.prepareToPlay (GetParam().sampleRate, GetParam().preparedBlockSize); }

        // Keeps the generated input in mInput so the caller can compare it with the output
        // afterwards. Another call overwrites it, so compare before rendering again.
        Rendered renderNoise (int numSamples, const std::vector<TimedNote>& notes = {})
        {
            mInput = makeNoise (numSamples, 11);
            const auto& setup = GetParam();
            return render (mGraph, mInput, makeBlockSizes (numSamples, setup.largestHostBlock, setup.randomBlockSizes, 5), notes);
        }

        ObservedGraph mGraph;
        Signal mInput;
    };
}

// Host blocks longer than the prepared size are split; random sizes hit every chunk boundary.
INSTANTIATE_TEST_SUITE_P (Setups, GraphRender, ::testing::Values (Setup { 44100.0, 512, 512, false },
                                                                   Setup { 48000.0, 64, 200, true },
                                                                   Setup { 96000.0, 17, 60, true },
                                                                   Setup { 22050.0, 1, 3, true },
                                                                   Setup { 192000.0, 4096, 9000, true }));

// The gains multiply to 0.5 x -2 = -1 and the latencies add up to 0 + 37 = 37. A node that is
// skipped or run twice would change the gain or the delay.
TEST_P (GraphRender, ChainAppliesEveryNodeInOrderAndReportsItsLatency)
{
    addIONode (mGraph, IOProcessor::audioInputNode, 1);
    addProcessor<DelayGainProcessor> (mGraph, 2, 2, 2, 0, 0.5f);
    addProcessor<DelayGainProcessor> (mGraph, 3, 2, 2, 37, -2.0f);
    addIONode (mGraph, IOProcessor::audioOutputNode, 4);
    connectStereo (mGraph, 1, 2);
    connectStereo (mGraph, 2, 3);
    connectStereo (mGraph, 3, 4);
    prepare();

    EXPECT_EQ (mGraph.getLatencySamples(), 37);
    // One slot per stereo channel serves the whole chain, beside the silence slot.
    EXPECT_EQ (mGraph.getNumAudioSlotsOfSequence(), 3);

    const auto rendered = renderNoise (20000);
    expectDelayed (mInput, rendered.audio, 37, -1.0f);
}

// P (latency 64) and Q (latency 0) both feed R (latency 5); Q also feeds the output directly.
// Q's signal must be delayed twice by different amounts: 64 before R and 69 before the output.
TEST_P (GraphRender, DiamondWithBranchesOfDifferentLatencyComesOutAligned)
{
    addIONode (mGraph, IOProcessor::audioInputNode, 1);
    addProcessor<DelayGainProcessor> (mGraph, 2, 2, 2, 64, 0.5f);
    addProcessor<DelayGainProcessor> (mGraph, 3, 2, 2, 0, 0.25f);
    addProcessor<DelayGainProcessor> (mGraph, 4, 2, 2, 5, 1.0f);
    addIONode (mGraph, IOProcessor::audioOutputNode, 5);
    connectStereo (mGraph, 1, 2);
    connectStereo (mGraph, 1, 3);
    connectStereo (mGraph, 2, 4);
    connectStereo (mGraph, 3, 4);
    connectStereo (mGraph, 4, 5);
    connectStereo (mGraph, 3, 5);
    prepare();

    EXPECT_EQ (mGraph.getLatencySamples(), 69);

    // R gets 0.5 x + 0.25 x, both 64 late; the output adds Q's 0.25 x, delayed to match R.
    const auto rendered = renderNoise (20000);
    // The three paths add up to 0.5 + 0.25 + 0.25 = 1, all at 64 + 5 = 69 samples. If one path
    // were misaligned, the sum would no longer be a plain delayed copy of the input.
    expectDelayed (mInput, rendered.audio, 69, 1.0f);
}

// MIDI from the graph input reaches the MIDI output through D (latency 48, delays its MIDI) and
// through E (latency 0): E's stream is delayed by 48 so that both copies arrive together.
TEST_P (GraphRender, MidiThroughDelaysArrivesWithTheAudio)
{
    constexpr int latency = 48;
    addIONode (mGraph, IOProcessor::audioInputNode, 1);
    addIONode (mGraph, IOProcessor::midiInputNode, 2);
    // The trailing true gives the processor MIDI in and out; without it the graph would refuse the
    // MIDI connections made below.
    addProcessor<DelayGainProcessor> (mGraph, 3, 2, 2, latency, 1.0f, true);
    addProcessor<DelayGainProcessor> (mGraph, 4, 2, 2, 0, 1.0f, true);
    addIONode (mGraph, IOProcessor::audioOutputNode, 5);
    addIONode (mGraph, IOProcessor::midiOutputNode, 6);
    connectStereo (mGraph, 1, 3);
    connectStereo (mGraph, 3, 5);
    // Node 2 feeds both 3 and 4, and both feed 6, so every note arrives twice. Node 4 has no audio
    // connections and serves only as the undelayed MIDI branch.
    for (auto [source, destination] : { std::pair<Graph::NodeID, Graph::NodeID> { 2, 3 }, { 2, 4 }, { 3, 6 }, { 4, 6 } })
        ASSERT_TRUE (mGraph.addGraphConnection (connection (source, midiChannel, destination, midiChannel)));
    prepare();

    EXPECT_EQ (mGraph.getLatencySamples(), latency);

    constexpr int numSamples = 6000;
    std::vector<TimedNote> notesIn;
    std::vector<TimedNote> expected;
    std::mt19937 random (3);
    for (int i = 0; i < 40; ++i)
    {
        // Each note gets its own number, 20 to 59, so notes stay distinguishable even when two of
        // them land on the same random position.
        const TimedNote note { std::uniform_int_distribution<int> (0, numSamples - 1) (random), 20 + i };
        notesIn.push_back (note);
        // Notes pushed past the end of the render never come out. With 6000 samples and latency
        // 48, a note at 5951 is expected at 5999, while one at 5952 is left out.
        if (note.position + latency < numSamples)
            for (int copy = 0; copy < 2; ++copy)
                expected.push_back ({ note.position + latency, note.noteNumber });
    }
    // The positions were drawn at random, so the expected list has to be sorted before it can
    // match the output, which is compared element by element.
    std::sort (expected.begin(), expected.end());

    const auto rendered = renderNoise (numSamples, notesIn);
    expectDelayed (mInput, rendered.audio, latency, 1.0f);
    EXPECT_EQ (rendered.notes, expected);
}

// Dependencies, not ids, decide the order: nodes added from the output back to the input.
TEST_P (GraphRender, NodesAddedInReverseOrderStillRunInDependencyOrder)
{
    addIONode (mGraph, IOProcessor::audioOutputNode, 1);
    addProcessor<DelayGainProcessor> (mGraph, 2, 2, 2, 3, -1.0f);
    addProcessor<DelayGainProcessor> (mGraph, 3, 2, 2, 9, 0.5f);
    addIONode (mGraph, IOProcessor::audioInputNode, 4);
    connectStereo (mGraph, 4, 3);
    connectStereo (mGraph, 3, 2);
    connectStereo (mGraph, 2, 1);
    prepare();

    const auto rendered = renderNoise (5000);
    // The latencies add up to 9 + 3 = 12 and the gains multiply to 0.5 x -1 = -0.5. Running the
    // nodes in id order would process the output before its sources.
    expectDelayed (mInput, rendered.audio, 12, -0.5f);
}

//==============================================================================
TEST (ProcessorGraph, NodeIdsMustFollowTheOrderOfAdding)
{
    // These two are declared before the graph and therefore outlive it, so they are still in place
    // while the graph is destroyed.
    QRVTemporaryDataHome dataHome;
    QRVTestLogCapture log;
    ObservedGraph graph;

    // Declared as a pointer to the base class on purpose. A unique_ptr to the derived type would
    // be converted into a temporary at the call, and that temporary would take the processor away
    // from the caller even when the graph refuses it.
    std::unique_ptr<juce::AudioProcessor> stray = std::make_unique<DelayGainProcessor> (2, 2, 0, 1.0f);
    // In an empty graph the only acceptable id is 1, so 7 is refused.
    EXPECT_EQ (graph.addNode (std::move (stray), 7), nullptr);
    ASSERT_NE (stray, nullptr) << "a refused processor stays with the caller";
    EXPECT_EQ (graph.getNumNodes(), 0);

    // Remembers the address before ownership moves, to prove that the node holds this very object.
    auto* first = stray.get();
    ASSERT_NE (graph.addNode (std::move (stray), 1), nullptr);
    EXPECT_EQ (graph.getNodeForId (1)->getProcessor(), first);

    std::unique_ptr<juce::AudioProcessor> second = std::make_unique<DelayGainProcessor> (2, 2, 0, 1.0f);
    // Both refusals leave the processor in second, which is why the same pointer can be offered
    // again until id 2 is accepted.
    EXPECT_EQ (graph.addNode (std::move (second), 1), nullptr) << "id in use";
    EXPECT_EQ (graph.addNode (std::move (second), 3), nullptr) << "id skips 2";
    EXPECT_NE (graph.addNode (std::move (second), 2), nullptr);

    // The same processor twice is refused, and so is the graph itself.
    std::unique_ptr<juce::AudioProcessor> again (graph.getNodeForId (1)->getProcessor());
    // Id 3 is the next free id here, so the refusal must come from the check on the processor and
    // not from the id check.
    EXPECT_EQ (graph.addNode (std::move (again), 3), nullptr);
    // Node 1 still owns this processor. Without the release, the destructor of again would delete
    // it a second time.
    again.release();
    std::unique_ptr<juce::AudioProcessor> itself (&graph);
    EXPECT_EQ (graph.addNode (std::move (itself), 3), nullptr);
    // The graph is a local object, so the unique_ptr must give it up before it goes out of scope
    // and tries to delete it.
    itself.release();

    EXPECT_EQ (graph.getNodeForId (0), nullptr);
    EXPECT_EQ (graph.getNodeForId (3), nullptr);
    EXPECT_EQ (graph.getNumNodes(), 2);
    // Only the wrong ids 7, 1 and 3 count. The two refusals of a duplicate processor and of the
    // graph itself used a valid id and add no such line.
    EXPECT_EQ (log.countLinesContaining ("Graph refused node id"), 3);
}

TEST (ProcessorGraph, IllegalConnectionsAreRefusedAndChangeNothing)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    addIONode (graph, IOProcessor::midiInputNode, 2);
    addProcessor<DelayGainProcessor> (graph, 3, 2, 2, 0, 1.0f);           // no MIDI
    addProcessor<DelayGainProcessor> (graph, 4, 2, 2, 0, 1.0f, true);     // MIDI
    addIONode (graph, IOProcessor::audioOutputNode, 5);
    // One legal connection is made first, so that the last case in the table really is a duplicate
    // and the sizes checked later have a known value of 1.
    ASSERT_TRUE (graph.addGraphConnection (connection (1, 0, 3, 0)));

    struct Case { const char* what; Graph::Connection connection; };
    const Case refused[] {
        { "from a node to itself", connection (3, 0, 3, 1) },
        { "audio into MIDI", connection (1, 0, 4, midiChannel) },
        { "MIDI into audio", connection (2, midiChannel, 4, 0) },
        { "negative source channel", connection (1, -1, 3, 0) },
        { "negative destination channel", connection (1, 0, 3, -1) },
        { "a source channel the node lacks", connection (1, 2, 3, 0) },
        { "a destination channel the node lacks", connection (1, 0, 3, 2) },
        { "an input-only node as source", connection (5, 0, 3, 0) },
        { "MIDI from a node that makes none", connection (3, midiChannel, 4, midiChannel) },
        { "MIDI into a node that takes none", connection (2, midiChannel, 3, midiChannel) },
        { "node 0", connection (0, 0, 3, 0) },
        { "a node id past the end", connection (1, 0, 6, 0) },
        { "the same connection twice", connection (1, 0, 3, 0) },
    };

    for (const auto& [what, c] : refused)
    {
        // The query and the actual attempt must agree. Asking first also shows that the answer
        // does not depend on an earlier failed attempt at the same connection.
        EXPECT_FALSE (graph.canConnectChannels (c)) << what;
        EXPECT_FALSE (graph.addGraphConnection (c)) << what;
    }

    EXPECT_EQ (graph.getConnections().size(), 1u);
    // A connection is recorded at both ends, as an input of the destination and an output of the
    // source. Both lists must stay in step with the graph's own list.
    EXPECT_EQ (graph.getNodeForId (3)->getInputs().size(), 1u);
    EXPECT_EQ (graph.getNodeForId (1)->getOutputs().size(), 1u);

    // Channel 1 was never connected, so there is nothing to remove, and the existing connection on
    // channel 0 must survive the call.
    EXPECT_FALSE (graph.removeGraphConnection (connection (1, 1, 3, 1)));
    EXPECT_TRUE (graph.removeGraphConnection (connection (1, 0, 3, 0)));
    EXPECT_TRUE (graph.getConnections().empty());
    EXPECT_TRUE (graph.getNodeForId (3)->getInputs().empty());
    EXPECT_TRUE (graph.getNodeForId (1)->getOutputs().empty());
}

TEST (ProcessorGraph, ConnectionsComeBackSortedBySourceThenDestination)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    addIONode (graph, IOProcessor::audioInputNode, 2);
    addProcessor<DelayGainProcessor> (graph, 3, 2, 2, 0, 1.0f);
    addIONode (graph, IOProcessor::audioOutputNode, 4);

    // Added out of order on purpose. Three of these lead into channel 0 of node 3 or a neighbour
    // from node 1, so the source channel and destination channel both have to take part in the
    // ordering.
    ASSERT_TRUE (graph.addGraphConnection (connection (3, 1, 4, 0)));
    ASSERT_TRUE (graph.addGraphConnection (connection (2, 0, 3, 0)));
    ASSERT_TRUE (graph.addGraphConnection (connection (1, 1, 3, 0)));
    ASSERT_TRUE (graph.addGraphConnection (connection (1, 0, 3, 1)));
    ASSERT_TRUE (graph.addGraphConnection (connection (1, 0, 3, 0)));

    const std::vector<Graph::Connection> expected { connection (1, 0, 3, 0), connection (1, 0, 3, 1), connection (1, 1, 3, 0),
                                                    connection (2, 0, 3, 0), connection (3, 1, 4, 0) };
    EXPECT_EQ (graph.getConnections(), expected);
}

TEST (ProcessorGraph, ClearRequestsARebuildOnlyWhenThereWasSomethingToClear)
{
    ObservedGraph graph;
    graph.prepareToPlay (44100.0, 512);
    const int rebuilds = graph.mRebuilds;

    // An empty graph has nothing to clear, so the rebuild count must not move.
    graph.clear();
    EXPECT_EQ (graph.mRebuilds, rebuilds);

    addIONode (graph, IOProcessor::audioInputNode, 1);
    // Adding a node may itself rebuild, so the count is taken again here; otherwise the one
    // rebuild from clear could not be told apart.
    const int afterAdding = graph.mRebuilds;
    graph.clear();
    EXPECT_EQ (graph.mRebuilds, afterAdding + 1);
    EXPECT_EQ (graph.getNumNodes(), 0);
}

TEST (ProcessorGraph, UnpreparedRealtimeBlockIsSilentWithoutMidi)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    addIONode (graph, IOProcessor::audioOutputNode, 2);
    connectStereo (graph, 1, 2);

    // Off the message thread, as the host's audio thread.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // A non-zero sample and a pending note go in, so an empty result proves that the graph cleared
    // both buffers and did not just leave them alone.
    buffer.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);

    std::thread audioThread ([&] { graph.processBlock (buffer, midi); });
    // Joining first makes it safe to read the buffers on this thread.
    audioThread.join();

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (graph.isPrepared());
}

// A processor that writes every channel it is given, its unconnected inputs included, must not
// leave noise in the silence that a later node's unconnected input reads.
TEST (ProcessorGraph, ProcessorWritingEveryChannelCannotCorruptTheSilenceOthersRead)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    addProcessor<ChannelScribbler> (graph, 2, 2, 0);     // two unconnected inputs, no outputs
    addProcessor<SideInputAdder> (graph, 3);              // out c = in c + in 2 (unconnected)
    addIONode (graph, IOProcessor::audioOutputNode, 4);
    connectStereo (graph, 1, 3);
    connectStereo (graph, 3, 4);
    graph.prepareToPlay (44100.0, 256);

    const auto input = makeNoise (1024, 2);
    const auto rendered = render (graph, input, makeBlockSizes (1024, 256, false, 1));
    // Node 3 adds its unconnected third input to both channels. Anything node 2 had left in the
    // shared silence would show up here as a difference from the plain input.
    expectDelayed (input, rendered.audio, 0, 1.0f);
}

// Nodes 2 and 3 feed each other and get no signal from outside, so output channel 0 must stay at
// zero. Channel 1 runs straight from input to output and shows that the rest of the graph still
// renders despite the loop.
TEST (ProcessorGraph, FeedbackLoopRendersWithoutHangingAndReadsSilence)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    addProcessor<DelayGainProcessor> (graph, 2, 2, 2, 0, 1.0f);
    addProcessor<DelayGainProcessor> (graph, 3, 2, 2, 0, 1.0f);
    addIONode (graph, IOProcessor::audioOutputNode, 4);
    ASSERT_TRUE (graph.addGraphConnection (connection (2, 0, 3, 0)));
    ASSERT_TRUE (graph.addGraphConnection (connection (3, 0, 2, 0)));
    ASSERT_TRUE (graph.addGraphConnection (connection (3, 0, 4, 0)));
    ASSERT_TRUE (graph.addGraphConnection (connection (1, 1, 4, 1)));
    graph.prepareToPlay (44100.0, 128);

    const auto input = makeNoise (512, 4);
    const auto rendered = render (graph, input, makeBlockSizes (512, 128, false, 1));

    for (size_t n = 0; n < 512; ++n)
    {
        ASSERT_EQ (rendered.audio[0][n], 0.0f) << n;
        ASSERT_EQ (rendered.audio[1][n], input[1][n]) << n;
    }
}

TEST (ProcessorGraph, BypassedNodesAreNotPreparedAndPreparedOnesAreReleasedByTheNextRebuild)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    auto* bypassed = addProcessor<BypassableProcessor> (graph, 2);
    auto* plain = addProcessor<DelayGainProcessor> (graph, 3, 2, 2, 0, 1.0f);
    addIONode (graph, IOProcessor::audioOutputNode, 4);

    // Must be set before preparing, because the graph decides while building which nodes to
    // prepare.
    bypassed->mBypass->setValueNotifyingHost (1.0f);
    graph.prepareToPlay (44100.0, 512);
    EXPECT_EQ (bypassed->mPrepareCount, 0);
    EXPECT_FALSE (graph.getNodeForId (2)->isPrepared());
    EXPECT_EQ (plain->mPrepareCount, 1);

    // The node's own flag counts only for processors without a bypass parameter.
    graph.getNodeForId (3)->setBypassed (true);
    // The flag is cleared while the bypass parameter is still on. Node 2 must stay unprepared,
    // which shows that the parameter wins over the flag.
    graph.getNodeForId (2)->setBypassed (false);
    graph.buildRenderingSequence();
    EXPECT_EQ (plain->mReleaseCount, 1);
    EXPECT_FALSE (graph.getNodeForId (3)->isPrepared());
    EXPECT_FALSE (graph.getNodeForId (2)->isPrepared());

    bypassed->mBypass->setValueNotifyingHost (0.0f);
    // Once the parameter is off, the next build prepares the node for the first time, with the
    // settings the graph was given earlier.
    graph.buildRenderingSequence();
    EXPECT_EQ (bypassed->mPrepareCount, 1);
    EXPECT_EQ (bypassed->mPreparedSampleRate, 44100.0);
    EXPECT_EQ (bypassed->mPreparedBlockSize, 512);
}

TEST (ProcessorGraph, PreparingWithUnchangedSettingsReleasesNothingButRebuilds)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    auto* node = addProcessor<DelayGainProcessor> (graph, 2, 2, 2, 0, 1.0f);
    graph.prepareToPlay (44100.0, 512);
    const int rebuilds = graph.mRebuilds;

    graph.prepareToPlay (44100.0, 512);
    EXPECT_EQ (node->mReleaseCount, 0);
    EXPECT_EQ (graph.mRebuilds, rebuilds + 1);

    graph.prepareToPlay (48000.0, 512);
    EXPECT_EQ (node->mReleaseCount, 1);
    // The first and the third prepareToPlay account for the two preparations. The call with
    // unchanged settings rebuilt the sequence without preparing the node again.
    EXPECT_EQ (node->mPrepareCount, 2);
    EXPECT_EQ (node->mPreparedSampleRate, 48000.0);
}

// Re-preparing with the same settings during a suspended batch must not leave the graph
// "prepared" without a sequence, which would pass the input through unprocessed.
TEST (ProcessorGraph, PreparingWithUnchangedSettingsWhileSuspendedKeepsProcessing)
{
    ObservedGraph graph;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    addProcessor<DelayGainProcessor> (graph, 2, 2, 2, 0, -0.5f);
    addIONode (graph, IOProcessor::audioOutputNode, 3);
    connectStereo (graph, 1, 2);
    connectStereo (graph, 2, 3);
    graph.prepareToPlay (44100.0, 256);

    // Suspends rebuilding, so the next prepareToPlay cannot rely on a new sequence and the
    // existing one has to stay in use.
    graph.changeRebuildSuspendCount (-1);
    graph.prepareToPlay (44100.0, 256);

    const auto input = makeNoise (1024, 8);
    const auto rendered = render (graph, input, makeBlockSizes (1024, 256, false, 1));
    // The gain of -0.5 tells the outcomes apart: unprocessed input would come through at gain 1,
    // and a missing render would be silent.
    expectDelayed (input, rendered.audio, 0, -0.5f);
    // Balances the suspension above.
    graph.changeRebuildSuspendCount (1);
}

TEST (ProcessorGraph, UnmatchedResumeDoesNotSuspendRebuilds)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLogCapture log;
    ObservedGraph graph;
    graph.prepareToPlay (44100.0, 512);

    // The result tells whether rebuilds are active after the change. The surplus resume must not
    // be stored, or later suspend and resume pairs would no longer balance.
    EXPECT_TRUE (graph.changeRebuildSuspendCount (1));
    EXPECT_EQ (log.countLinesContaining ("without a matching suspension"), 1);

    const int rebuilds = graph.mRebuilds;
    addIONode (graph, IOProcessor::audioInputNode, 1);
    EXPECT_EQ (graph.mRebuilds, rebuilds + 1);

    // Suspensions nest: two suspends need two resumes.
    EXPECT_FALSE (graph.changeRebuildSuspendCount (-1));
    EXPECT_FALSE (graph.changeRebuildSuspendCount (-1));
    addIONode (graph, IOProcessor::audioOutputNode, 2);
    // One of the two suspensions is still open, so the node added above has not caused a rebuild
    // yet.
    EXPECT_FALSE (graph.changeRebuildSuspendCount (1));
    EXPECT_EQ (graph.mRebuilds, rebuilds + 1);
    EXPECT_TRUE (graph.changeRebuildSuspendCount (1));
}

//==============================================================================
namespace
{
    /** Input 1 through a gain of -1 to output: an offline render that is not silent proves the
        sequence ran. */
    void buildInvertingGraph (ObservedGraph& graph)
    {
        addIONode (graph, IOProcessor::audioInputNode, 1);
        addProcessor<DelayGainProcessor> (graph, 2, 2, 2, 0, -1.0f);
        addIONode (graph, IOProcessor::audioOutputNode, 3);
        connectStereo (graph, 1, 2);
        connectStereo (graph, 2, 3);
        // Marks the graph as offline, so processBlock may wait for a build instead of returning
        // silence at once as in the realtime case.
        graph.setNonRealtime (true);
    }

    /** Renders one block of a constant on a thread of its own, as an offline host does. */
    float renderOfflineBlock (ObservedGraph& graph)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        std::thread renderThread ([&]
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, 128);
            graph.processBlock (buffer, midi);
        });

        // Keep the message loop running while the render waits.
        qrvRunMessageLoopUntil ([&] { return false; }, 10);
        // The thread writes into the local buffer by reference, so it must finish before the
        // buffer is read or destroyed.
        renderThread.join();
        // The input is constant, so one sample is enough: -0.25 means processed, 0 means silence
        // and 0.25 means the input passed through untouched.
        return buffer.getSample (1, 100);
    }
}

TEST (ProcessorGraph, OfflineRenderOfAnUnpreparedGraphBuildsFirst)
{
    ObservedGraph graph;
    buildInvertingGraph (graph);
    graph.prepareToPlay (44100.0, 128);
    // Leaves the nodes and connections in place but the graph unprepared, so the render itself has
    // to trigger the build.
    graph.releaseResources();
    ASSERT_FALSE (graph.isPrepared());

    EXPECT_EQ (renderOfflineBlock (graph), -0.25f);
    EXPECT_TRUE (graph.isPrepared());
}

TEST (ProcessorGraph, OfflineRenderWaitsForASuspendedBatchToEnd)
{
    ObservedGraph graph;
    buildInvertingGraph (graph);
    graph.prepareToPlay (44100.0, 128);
    graph.changeRebuildSuspendCount (-1);
    graph.prepareToPlay (48000.0, 128); // new settings: unprepared until the batch ends
    ASSERT_FALSE (graph.isPrepared());

    // The helper above is not used here because it joins the thread before returning, while this
    // test must end the suspension during the render.
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, 128);

    std::atomic<bool> rendered { false };
    std::thread renderThread ([&] { graph.processBlock (buffer, midi); rendered = true; });

    // Gives the render thread time to reach its wait before the batch ends.
    qrvRunMessageLoopFor (20);
    graph.changeRebuildSuspendCount (1); // the waiting render builds as soon as the batch ends
    // The flag is set only after processBlock has returned, so once it is true the block is
    // complete.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return rendered.load(); }));
    renderThread.join();

    EXPECT_EQ (buffer.getSample (0, 7), -0.25f);
}

TEST (ProcessorGraph, OfflineRenderGivesUpOnABatchThatNeverEndsWithSilenceAndOneLogLine)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLogCapture log;
    ObservedGraph graph;
    buildInvertingGraph (graph);
    graph.prepareToPlay (44100.0, 128);
    graph.changeRebuildSuspendCount (-1);
    graph.prepareToPlay (48000.0, 128);

    EXPECT_EQ (renderOfflineBlock (graph), 0.0f);
    EXPECT_EQ (renderOfflineBlock (graph), 0.0f);
    // Two blocks gave up but only one line is logged, so a long offline render does not flood the
    // log.
    EXPECT_EQ (log.countLinesContaining ("rendering silence"), 1);

    graph.changeRebuildSuspendCount (1);
    // Giving up is not final: once the batch ends, the next block is processed normally.
    EXPECT_EQ (renderOfflineBlock (graph), -0.25f);
}

TEST (ProcessorGraph, IOProcessorsDescribeThemselves)
{
    ObservedGraph graph;
    struct Case { IOProcessor::IODeviceType type; const char* name; int ins, outs; bool acceptsMidi, producesMidi; };
    const Case cases[] {
        { IOProcessor::audioInputNode, "Audio Input", 0, 2, false, false },
        { IOProcessor::audioOutputNode, "Audio Output", 2, 0, false, false },
        { IOProcessor::midiInputNode, "MIDI Input", 0, 0, false, true },
        { IOProcessor::midiOutputNode, "MIDI Output", 0, 0, true, false },
    };

    Graph::NodeID id = 1;
    for (const auto& c : cases)
    {
        // The ids count up from 1 with the loop, as the graph requires.
        auto* processor = dynamic_cast<IOProcessor*> (addIONode (graph, c.type, id++)->getProcessor());
        ASSERT_NE (processor, nullptr);
        EXPECT_EQ (processor->getName(), c.name);
        EXPECT_EQ (processor->getTotalNumInputChannels(), c.ins) << c.name;
        EXPECT_EQ (processor->getTotalNumOutputChannels(), c.outs) << c.name;
        EXPECT_EQ (processor->acceptsMidi(), c.acceptsMidi) << c.name;
        EXPECT_EQ (processor->producesMidi(), c.producesMidi) << c.name;

        juce::PluginDescription description;
        processor->fillInPluginDescription (description);
        EXPECT_EQ (description.name, c.name);
        EXPECT_EQ (description.category, "I/O devices");
        EXPECT_EQ (description.numInputChannels, c.ins);
        EXPECT_EQ (description.numOutputChannels, c.outs);

        // h = 31 h + c over the name, in 32-bit arithmetic.
        juce::uint32 hash = 0;
        // For the first two letters of "Audio Input", 65 and 117, the value goes from 65 to 31 x
        // 65 + 117 = 2132. Unsigned arithmetic makes the overflow on longer names wrap in a
        // defined way.
        for (const char* character = c.name; *character != 0; ++character)
            hash = 31u * hash + (juce::uint32) *character;
        EXPECT_EQ (description.uniqueId, (int) hash);
    }

    EXPECT_EQ (graph.getName(), "Audio Graph");
}

} // namespace
} // namespace VarnelAudioProcessorGraphTest
