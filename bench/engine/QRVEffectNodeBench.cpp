#include <benchmark/benchmark.h>

#include "core/parameters/QRVParameter.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "engine/QRVToneCheck.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <map>
#include <random>
#include <vector>

namespace QRVEffectNodeBench
{
namespace
{

// The whole effect node per host block at 44.1 kHz and 48 kHz (oversampled to 88.2 kHz and
// 96 kHz inside): input gain, dry copy, up-sampling, the filter bank with 1, 4, 8 and 16 paths in
// series and in parallel, down-sampling, dry delay, output gain, limiter and dry/wet. "Moving"
// automates Morph every block, as a host does, so every filter glides. Analysers are inactive, as
// with the editor closed. "limiter" 0 is the default node (limiter off); 1 and 2 time the node
// with that limiting option and, in the same iteration, the default node beside it.
// Counters: time per host stereo sample (shown as ns); with a limiter option also the default
// node's time ("off_per_sample") and the ratio of the two ("ratio_to_off"). Before timing, a
// tone at the first filter's centre checks that the node gives the response of the bank's
// coefficients (and, without paths, that it passes a tone at 0 dB).

namespace
{
    constexpr int blockSize = 512;

    std::vector<QRVTiravo_DSPPath> makePaths (int count)
    {
        std::vector<QRVTiravo_DSPPath> paths;

        for (int i = 0; i < count; ++i)
        {
            const float x = 0.15f + 0.7f * (float) i / (float) std::max (count - 1, 1);
            QRVTiravo_DSPPath path;
            path.q = 1.2f;
            path.points.add ({ x, i % 2 == 0 ? 0.35f : 0.65f, 0.0f, 0.0f });
            path.points.add ({ 1.0f - x, 0.5f, 0.5f, i % 2 == 0 ? 0.9f : 0.1f });
            paths.push_back (path);
        }

        return paths;
    }

    struct TimedNode
    {
        TimedNode (double sampleRate, int numPaths, bool parallel, int limitingOption)
            : node (nullptr), morph (QRVParameters::MORPH_INDEX, nullptr)
        {
            std::map<juce::String, QRVNodeHandler_Parameters::QRVModIdentifierCache> cache;
            node.getParameterHandler().setParameterPointer (QRVParameters::MORPH_INDEX, &morph, cache);
            morph.setValue (0.3f);

            node.getStateTree().setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, parallel, nullptr);
            node.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, limitingOption, nullptr);
            node.setDSPPaths (makePaths (numPaths), QRVTiravo::Scale18dB, -1);
            node.prepareToPlay (sampleRate, blockSize);
        }

        QRVTiravoNode node;
        QRVParameter morph;
    };

    /** Whether the node does what its state says: at 200 Hz, 1 kHz and 5 kHz the gains the
        bank's coefficient sets give, within 0.3 dB, at least one of them 1 dB or more away from
        0 dB; without paths 0 dB within 0.05 dB. Empty when it does, else what was measured. */
    juce::String _problemWithFiltering (QRVTiravoNode& node, double sampleRate)
    {
        auto& bank = node.getFilterBank();
        juce::MidiBuffer midi;
        auto process = [&] (juce::AudioBuffer<float>& buffer) { node.processBlock (buffer, midi); };
        juce::String measuredText;
        bool asSet = true, audible = bank.getNumPaths() == 0;

        for (const double frequency : { 200.0, 1000.0, 5000.0 })
        {
            const double measured = QRVToneCheck::gainDecibels (process, sampleRate, blockSize, frequency);
            const double expected = bank.getNumPaths() == 0 ? 0.0 : QRVToneCheck::seriesResponseDecibels (bank, frequency);
            asSet = asSet && std::abs (measured - expected) < (bank.getNumPaths() == 0 ? 0.05 : 0.3);
            audible = audible || std::abs (expected) >= 1.0;
            measuredText << juce::String (frequency) << " Hz: " << juce::String (measured, 2) << " dB (coefficients "
                         << juce::String (expected, 2) << " dB); ";
        }

        return asSet && audible ? juce::String() : "the node does not filter as its paths say: " + measuredText;
    }

    void BM_QRVEffectNode (benchmark::State& state)
    {
        const double sampleRate = (double) state.range (0);
        const int numPaths = (int) state.range (1);
        const bool parallel = state.range (2) != 0;
        const bool moving = state.range (3) != 0;
        const int limitingOption = (int) state.range (4);

        TimedNode timed (sampleRate, numPaths, parallel, limitingOption);
        std::unique_ptr<TimedNode> off;
        if (limitingOption != 0)
            off = std::make_unique<TimedNode> (sampleRate, numPaths, parallel, 0);

        auto problem = _problemWithFiltering (timed.node, sampleRate);
        if (problem.isEmpty() && off != nullptr)
            problem = _problemWithFiltering (off->node, sampleRate);

        if (problem.isNotEmpty())
        {
            state.SkipWithError (problem.toRawUTF8());
            return;
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        std::vector<float> source ((size_t) blockSize);
        for (auto& sample : source)
            sample = noise (random);

        float morphValue = 0.3f;
        double onSeconds = 0.0, offSeconds = 0.0;

        auto runOne = [&] (TimedNode& one)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, source.data(), blockSize);

            if (moving)
                one.morph.setValue (morphValue);

            const auto start = std::chrono::steady_clock::now();
            one.node.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        };

        for (auto _ : state)
        {
            if (moving)
                morphValue = morphValue > 0.9f ? 0.1f : morphValue + 0.01f;

            const double seconds = runOne (timed);
            onSeconds += seconds;
            state.SetIterationTime (seconds);

            if (off != nullptr)
                offSeconds += runOne (*off);
        }

        const double samples = (double) state.iterations() * blockSize;
        state.counters["per_sample"] = benchmark::Counter (onSeconds / samples * 1.0e9);
        state.SetItemsProcessed (state.iterations() * blockSize);

        if (off != nullptr)
        {
            state.counters["off_per_sample"] = benchmark::Counter (offSeconds / samples * 1.0e9);
            state.counters["ratio_to_off"] = offSeconds > 0.0 ? onSeconds / offSeconds : 0.0;
        }
    }
}

BENCHMARK (BM_QRVEffectNode)
    ->ArgNames ({ "rate", "paths", "parallel", "moving", "limiter" })
    ->ArgsProduct ({ { 44100, 48000 }, { 1, 4, 8, 16 }, { 0, 1 }, { 0, 1 }, { 0 } })
    ->ArgsProduct ({ { 48000 }, { 0, 8 }, { 0 }, { 0, 1 }, { 1, 2 } })
    ->UseManualTime();

} // namespace
} // namespace QRVEffectNodeBench
