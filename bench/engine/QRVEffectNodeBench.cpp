#include <benchmark/benchmark.h>

#include "core/parameters/QRVParameter.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"

#include <cmath>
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
// with the editor closed. Counter: time per host stereo sample (shown as ns).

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

    void BM_QRVEffectNode (benchmark::State& state)
    {
        const double sampleRate = (double) state.range (0);
        const int numPaths = (int) state.range (1);
        const bool parallel = state.range (2) != 0;
        const bool moving = state.range (3) != 0;

        QRVTiravoNode node (nullptr);
        std::map<juce::String, QRVNodeHandler_Parameters::QRVModIdentifierCache> cache;
        QRVParameter morph (QRVParameters::MORPH_INDEX, nullptr);
        node.getParameterHandler().setParameterPointer (QRVParameters::MORPH_INDEX, &morph, cache);
        morph.setValue (0.3f);

        node.getStateTree().setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, parallel, nullptr);
        node.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, 1, nullptr);
        node.setDSPPaths (makePaths (numPaths), QRVTiravo::Scale18dB, -1);
        node.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        std::vector<float> source ((size_t) blockSize);
        for (auto& sample : source)
            sample = noise (random);

        float morphValue = 0.3f;
        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, source.data(), blockSize);

            if (moving)
            {
                morphValue = morphValue > 0.9f ? 0.1f : morphValue + 0.01f;
                morph.setValue (morphValue);
            }

            node.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (BM_QRVEffectNode)
    ->ArgNames ({ "rate", "paths", "parallel", "moving" })
    ->ArgsProduct ({ { 44100, 48000 }, { 1, 4, 8, 16 }, { 0, 1 }, { 0, 1 } });

} // namespace
} // namespace QRVEffectNodeBench
