#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/presets/QRVDiskPresetTags.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVFolderManager.h"
#include "engine/node/QRVTiravo_StateTree.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"

#include <chrono>
#include <cmath>
#include <juce_events/juce_events.h>
#include <memory>
#include <random>
#include <vector>

namespace QRVProcessorBench
{
namespace
{

// The whole plug-in instance as a host drives it, at 48 kHz stereo with default settings:
// - processBlock with 0, 1, 8 and 16 peak paths at host blocks of 64, 256 and 1024 samples,
//   prepared once and measured in steady state (fade-in done, filters settled). Counters: host
//   stereo samples per second, time per sample, and how many times faster than real time;
//   "change_dB" (output against the delayed input, measured after the timing) shows that the
//   paths filter: far below 0 dB without paths, near it with them.
// - construction plus destruction of an instance with 0 and 100 preset files on disk, which the
//   preset tags read at construction. "construct" and "destroy" split the time of an iteration.
//   Destroyed at once (settled:0, a host scanning plug-ins) the instance waits for the backend
//   requests its construction started; "settled:1" lets them end first (untimed), as for an
//   instance that lived in a session.
// Both run in the temporary data home that the bench main sets up, with the backend on loopback.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int effectNodeId = 3;
    constexpr int numPresetFiles = 100;
    constexpr int settleMilliseconds = 300;

    /** Single-point peaks spread evenly over the frequency axis (about 55 Hz to 9 kHz; a single
        one near 700 Hz), with gains of 4 to 9 dB up and down under the 18 dB scale. */
    std::vector<QRVTiravo_DSPPath> makePaths (int count)
    {
        std::vector<QRVTiravo_DSPPath> paths;

        for (int i = 0; i < count; ++i)
        {
            const float x = 0.2f + 0.7f * ((float) i + 0.5f) / (float) count;
            const float gainDb = (i % 2 == 0 ? 1.0f : -1.0f) * (4.0f + 5.0f * (float) (i % 3) / 2.0f);
            QRVTiravo_DSPPath path;
            path.q = 1.2f;
            path.points.add ({ x, 0.5f - gainDb / 36.0f, 0.0f, 0.0f });
            paths.push_back (path);
        }

        return paths;
    }

    /** Noise that repeats with every block and stays below 16 kHz: equal sines on the block's
        harmonics with random phases, about -15 dBFS RMS. Below the band edge of the oversampling
        filters, an instance without paths gives back the input delayed, which "change_dB" relies on. */
    juce::AudioBuffer<float> makeSource (int blockSize)
    {
        const int harmonics = juce::jmax (1, (int) (16000.0 * blockSize / sampleRate));
        const double amplitude = 0.25 / std::sqrt ((double) harmonics);
        std::mt19937 random (7);
        std::uniform_real_distribution<double> phase (0.0, juce::MathConstants<double>::twoPi);

        juce::AudioBuffer<float> source (2, blockSize);
        source.clear();
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int k = 1; k <= harmonics; ++k)
            {
                const double start = phase (random);
                for (int i = 0; i < blockSize; ++i)
                    source.getWritePointer (channel)[i] += (float) (amplitude * std::sin (start + juce::MathConstants<double>::twoPi * k * i / blockSize));
            }
        }
        return source;
    }

    void dispatchPendingMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    /** How far the output of a block lies from the input delayed by the reported latency, in dB
        against the input. The same source block is fed every time, so in steady state the
        delayed input is the source shifted round by the latency. */
    double changeDb (const juce::AudioBuffer<float>& source, const juce::AudioBuffer<float>& output, int latency)
    {
        const int n = source.getNumSamples();
        double difference = 0.0, reference = 0.0;
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
        {
            for (int i = 0; i < n; ++i)
            {
                const double in = source.getSample (channel, ((i - latency) % n + n) % n);
                const double delta = output.getSample (channel, i) - in;
                difference += delta * delta;
                reference += in * in;
            }
        }
        return 10.0 * std::log10 (std::max (difference, 1.0e-30) / reference);
    }

    void BM_QRVProcessorBlock (benchmark::State& state)
    {
        const int numPaths = (int) state.range (0);
        const int blockSize = (int) state.range (1);

        TiravoAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);

        auto* node = dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeId));
        if (node == nullptr)
        {
            state.SkipWithError ("the instance has no effect node");
            return;
        }
        node->setDSPPaths (makePaths (numPaths), QRVTiravo::Scale18dB, -1);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto source = makeSource (blockSize);

        auto runBlock = [&]
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, source, channel, 0, blockSize);
            processor.processBlock (buffer, midi);
        };

        // Two seconds of audio, with the message thread served in between: the fade-in, any
        // preparation asked of the message thread and the gliding filters are over before timing.
        for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
        {
            runBlock();
            if (i % 64 == 0)
                dispatchPendingMessages();
        }

        for (auto _ : state)
        {
            runBlock();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        runBlock();
        state.counters["change_dB"] = changeDb (source, buffer, processor.getLatencySamples());

        const auto samples = (double) state.iterations() * blockSize;
        state.SetItemsProcessed ((int64_t) samples);
        state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    }

    //==============================================================================
    /** Writes small presets into a pack of their own in the presets folder, and removes the pack
        again. */
    class ScopedPresetPack
    {
    public:
        explicit ScopedPresetPack (int count)
        {
            mFolder.createDirectory();

            for (int i = 0; i < count; ++i)
            {
                juce::XmlElement root ("Tiravo");
                auto* meta = root.createNewChildElement ("Meta");
                meta->setAttribute ("UUID", juce::Uuid().toDashedString());
                meta->setAttribute ("PRODUCT_ID", "tiravo");
                meta->setAttribute ("VERSION", "1.4.0");
                meta->setAttribute ("TAGS", "LEAD;WARM");

                // One peak on the effect's node, in the product's own form of the equaliser tree.
                juce::ValueTree nodeTree ("QRVTiravoNode_Main");
                auto path = makePaths (1).front();
                path.points.getReference (0).x = 0.2f + 0.006f * (float) i;
                QRVTiravo_StateTree::write (nodeTree, { path }, QRVTiravo::Scale18dB);
                root.createNewChildElement ("App_State")
                    ->createNewChildElement ("Node_Properties")
                    ->addChildElement (nodeTree.createXml().release());

                root.writeTo (mFolder.getChildFile ("Preset " + juce::String (i + 1) + ".xml"));
            }
        }

        ~ScopedPresetPack() { mFolder.deleteRecursively(); }

    private:
        juce::File mFolder { QRVFolderManager::getPresetsFolder().getChildFile ("Bench Pack") };
    };

    void BM_QRVProcessorConstructAndDestroy (benchmark::State& state)
    {
        const int numPresets = (int) state.range (0);
        const bool settled = state.range (1) != 0;
        ScopedPresetPack pack (numPresets);

        // The first instance of a run creates the folders, the settings files and the log; later
        // instances (a host loading a session) find them.
        size_t presetsSeen = 0;
        {
            TiravoAudioProcessor first;
            presetsSeen = first.getPresetManagerInterface()->getPresetTags()->getTagMap().size();
        }
        dispatchPendingMessages();

        if ((int) presetsSeen < numPresets)
        {
            state.SkipWithError ("the instance did not read the preset files");
            return;
        }

        using Clock = std::chrono::steady_clock;
        double constructSeconds = 0.0, destroySeconds = 0.0;

        for (auto _ : state)
        {
            auto start = Clock::now();
            auto processor = std::make_unique<TiravoAudioProcessor>();
            benchmark::DoNotOptimize (processor.get());
            constructSeconds += std::chrono::duration<double> (Clock::now() - start).count();

            if (settled)
            {
                // Long enough for the requests that construction started to have ended.
                state.PauseTiming();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);
                state.ResumeTiming();
            }

            start = Clock::now();
            processor.reset();
            destroySeconds += std::chrono::duration<double> (Clock::now() - start).count();

            // What the instance left for the message thread (cancelled updates) does not pile up.
            state.PauseTiming();
            dispatchPendingMessages();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations());
        state.counters["presets_read"] = (double) presetsSeen;
        state.counters["construct"] = benchmark::Counter (constructSeconds, benchmark::Counter::kAvgIterations);
        state.counters["destroy"] = benchmark::Counter (destroySeconds, benchmark::Counter::kAvgIterations);
    }
}

BENCHMARK (BM_QRVProcessorBlock)
    ->ArgNames ({ "paths", "block" })
    ->ArgsProduct ({ { 0, 1, 8, 16 }, { 64, 256, 1024 } });

BENCHMARK (BM_QRVProcessorConstructAndDestroy)
    ->ArgNames ({ "presets", "settled" })
    ->ArgsProduct ({ { 0, numPresetFiles }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

} // namespace
} // namespace QRVProcessorBench
