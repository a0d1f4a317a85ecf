#include <benchmark/benchmark.h>

#include "engine/graph/VarnelAudioProcessorGraph.h"
#include "support/QRVTestProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <random>

namespace QRVGraphBench
{
namespace
{

// The product's five-node layout (audio in, MIDI in, one node, audio out, MIDI out; the node's
// stereo input from the graph input, its output to the graph output) rendering stereo blocks of
// 64, 512 and 4096 samples, timed beside calling the same node directly on the same block. The
// node copies its input through a scratch buffer and back, so that it does real but cheap work:
// the ratio shows what the graph itself costs. Counters: ns per block of each, the difference
// (the graph's own cost per block) and their ratio (graph / direct).

namespace
{
    using Graph = VarnelAudio::AudioProcessorGraph;

    /** Copies each input channel into its scratch buffer and back out. */
    class CopyNode : public QRVTestProcessorBase
    {
    public:
        CopyNode()
            : QRVTestProcessorBase (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo(), true)
                                                      .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
        {
        }

        void prepareToPlay (double, int blockSize) override { mScratch.setSize (2, blockSize); }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            const int numSamples = buffer.getNumSamples();
            for (int channel = 0; channel < 2; ++channel)
            {
                juce::FloatVectorOperations::copy (mScratch.getWritePointer (channel), buffer.getReadPointer (channel), numSamples);
                juce::FloatVectorOperations::copy (buffer.getWritePointer (channel), mScratch.getReadPointer (channel), numSamples);
            }
        }

        using juce::AudioProcessor::processBlock;

        const juce::String getName() const override { return "Copy"; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return true; }

    private:
        juce::AudioBuffer<float> mScratch;
    };

    Graph::Connection connection (Graph::NodeID source, int sourceChannel, Graph::NodeID destination, int destinationChannel)
    {
        return { { source, sourceChannel }, { destination, destinationChannel } };
    }

    void fillNoise (juce::AudioBuffer<float>& buffer)
    {
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                buffer.setSample (channel, n, noise (random));
    }

    void BM_QRVGraphFiveNodeLayout (benchmark::State& state)
    {
        const int blockSize = static_cast<int> (state.range (0));
        constexpr double sampleRate = 48000.0;

        using IO = Graph::AudioGraphIOProcessor;
        Graph graph;
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        graph.addNode (std::make_unique<IO> (IO::audioInputNode), 1);
        graph.addNode (std::make_unique<IO> (IO::midiInputNode), 2);
        graph.addNode (std::make_unique<CopyNode>(), 3);
        graph.addNode (std::make_unique<IO> (IO::audioOutputNode), 4);
        graph.addNode (std::make_unique<IO> (IO::midiOutputNode), 5);
        for (int channel = 0; channel < 2; ++channel)
        {
            graph.addGraphConnection (connection (1, channel, 3, channel));
            graph.addGraphConnection (connection (3, channel, 4, channel));
        }
        graph.prepareToPlay (sampleRate, blockSize);

        CopyNode direct;
        direct.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> graphBuffer (2, blockSize), directBuffer (2, blockSize);
        fillNoise (graphBuffer);
        fillNoise (directBuffer);
        juce::MidiBuffer graphMidi, directMidi;
        juce::ScopedNoDenormals noDenormals;

        // Calls are timed in batches, so that reading the clock weighs little beside them.
        const int callsPerBatch = std::max (1, 32768 / blockSize);
        double graphSeconds = 0.0, directSeconds = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int call = 0; call < callsPerBatch; ++call)
                graph.processBlock (graphBuffer, graphMidi);
            benchmark::DoNotOptimize (graphBuffer.getReadPointer (0));
            benchmark::ClobberMemory();
            const auto middle = std::chrono::steady_clock::now();

            for (int call = 0; call < callsPerBatch; ++call)
                direct.processBlock (directBuffer, directMidi);
            benchmark::DoNotOptimize (directBuffer.getReadPointer (0));
            benchmark::ClobberMemory();
            const auto end = std::chrono::steady_clock::now();

            const double graphBatch = std::chrono::duration<double> (middle - start).count();
            graphSeconds += graphBatch;
            directSeconds += std::chrono::duration<double> (end - middle).count();
            state.SetIterationTime (graphBatch);
        }

        const double blocks = (double) state.iterations() * callsPerBatch;
        state.counters["graph_ns_per_block"] = graphSeconds * 1.0e9 / blocks;
        state.counters["direct_ns_per_block"] = directSeconds * 1.0e9 / blocks;
        state.counters["overhead_ns_per_block"] = (graphSeconds - directSeconds) * 1.0e9 / blocks;
        state.counters["ratio"] = directSeconds > 0.0 ? graphSeconds / directSeconds : 0.0;
        state.SetItemsProcessed ((int64_t) blocks * blockSize);
    }
}

BENCHMARK (BM_QRVGraphFiveNodeLayout)
    ->ArgName ("block")
    ->Arg (64)
    ->Arg (512)
    ->Arg (4096)
    ->UseManualTime();

} // namespace
} // namespace QRVGraphBench
