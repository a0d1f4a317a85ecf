#include <benchmark/benchmark.h>

#include "QRVBlockTimes.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/QRVToneCheck.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace QRVInstanceVersusPeerBench
{
namespace
{

// The whole instance's processBlock with 0, 1, 8 and 16 peak paths at 44.1, 48 and 96 kHz and host
// blocks of 32, 256 and 1024 stereo samples, with Morph at rest or automated every block (with 8
// paths in blocks of 64, 256 and 1024, which shows what moving costs a block apart from its
// samples), and with the limiter off or on (option 1 or 2). Morph 1 sweeps the paths along
// strongly bent segments, which makes the filters glide fast; morph 2 (8 and 16 paths, blocks of
// 256) along straight ones, as the editor draws them at first. Beside it, in the same iteration, the
// Linux equaliser the effect is measured against: LSP Parametric Equalizer x16 Stereo with 8 bells
// at 100, 200, .. 12 800 Hz, Q 1, alternating +6 and -6 dB, loaded through JUCE's LV2 hosting. Our
// paths sit at the same centres, Q and gains (16 paths add the half-octave points between them, 1
// path the first one). With Morph automated or a limiter option on, the same instance in the state
// it is compared with (Morph still, limiter off) is timed in the same iteration as well, the two
// taking turns at running first, right after the peer (which leaves the caches to whichever
// follows it).
// Before timing, tones at two bell centres (100 and 200 Hz) prove what each one does: ours give
// the response of the bank's coefficient sets, and with 8 paths both ours and LSP boost the first
// and cut the second; without paths ours passes them at 0 dB. JUCE's LV2 hosting re-creates the
// plug-in from its saved state on prepare, so LSP's parameters are set after it.
// Counters: ns per stereo host sample of ours and of the peer, "ratio_to_lsp" (ours / LSP's 8
// bells) and, where a second state of ours runs, its time and "ratio_to_still" or "ratio_to_off",
// and the same ratio of the two states' median blocks ("median_ratio_to_still" or
// "median_ratio_to_off"), which a block now and then taken from the core by another process (the
// benchmark's core may be shared) leaves where it is, unlike the ratio of the means.
// Cold 1 (8 paths, block 256): every block, ours, the reference's and the peer's, runs right after
// the core's caches were emptied, as in a host where other plug-ins or programs ran on the core
// since its last block. It gives on demand what a busy machine gives now and then (the moving
// block, whose placing, set-up and segments run through more code and data than a block at rest,
// loses more to it).
// Without the package lsp-plugins-lv2 the label says so and the peer is skipped.

namespace
{
    constexpr int effectNodeId = 3;
    const juce::String lspUri { "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo" };

    /** The x of a frequency on the equaliser's axis (10 Hz .. 22 kHz, 1000^x). */
    float xOfFrequency (double frequency)
    {
        return (float) (std::log (1.0 + (frequency - 10.0) * 999.0 / 21990.0) / std::log (1000.0));
    }

    /** Peaks at 100 Hz x 2^(k/2) (8 paths: whole octaves), +6 and -6 dB in turn, Q 1 (adaptive Q
        keeps 6 dB at Q 1); each one's second point an octave higher with the opposite gain, where
        Morph takes it. The segment's control point lies at the top-left corner of the graph, which
        bends it strongly: on the way Morph takes each peak down towards 10 Hz and up towards
        +18 dB, fast. Straight, the control point lies halfway, as the editor draws a new segment,
        and Morph takes the peak along the octave. */
    std::vector<QRVTiravo_DSPPath> makePaths (int count, bool straight = false)
    {
        std::vector<QRVTiravo_DSPPath> paths;
        const double step = count > 8 ? 0.5 : 1.0;

        for (int i = 0; i < count; ++i)
        {
            const double frequency = 100.0 * std::pow (2.0, step * i);
            const float gainDb = i % 2 == 0 ? 6.0f : -6.0f;
            QRVTiravo_DSPPath path;
            path.q = 1.0f;
            const juce::Point<float> first { xOfFrequency (frequency), (18.0f - gainDb) / 36.0f };
            const juce::Point<float> second { xOfFrequency (2.0 * frequency), (18.0f + gainDb) / 36.0f };
            const auto control = straight ? (first + second) * 0.5f : juce::Point<float>();
            path.points.add ({ first.x, first.y, 0.0f, 0.0f });
            path.points.add ({ second.x, second.y, control.x, control.y });
            paths.push_back (path);
        }

        return paths;
    }

    juce::AudioBuffer<float> makeSource (int blockSize)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        juce::AudioBuffer<float> source (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                source.setSample (c, n, noise (random));
        return source;
    }

    /** Writes a byte in every line of 4 MB (four times this machine's second-level cache per
        core): whatever runs next finds its code and data gone from the core's own caches. */
    void emptyCoreCaches()
    {
        static std::vector<char> lines ((size_t) 4 << 20);
        for (size_t i = 0; i < lines.size(); i += 64)
            lines[i] = (char) (lines[i] + 1);
        benchmark::ClobberMemory();
    }

    //==============================================================================
    /** The gains of the two check tones (100 and 200 Hz) through `process`. */
    struct ToneGains
    {
        double low = 0.0, high = 0.0;
    };

    ToneGains measureTones (const std::function<void (juce::AudioBuffer<float>&)>& process, double sampleRate, int blockSize)
    {
        return { QRVToneCheck::gainDecibels (process, sampleRate, blockSize, 100.0),
                 QRVToneCheck::gainDecibels (process, sampleRate, blockSize, 200.0) };
    }

    /** The 8 bells' signature: the first boosted, the second cut, clearly. */
    bool boostsAndCuts (const ToneGains& gains) { return gains.low > 2.0 && gains.high < -2.0; }

    /** LSP's equaliser with 8 bells, one per rate and block size, loaded once; null when it
        could not be loaded or does not boost and cut as set. */
    class LspPeer
    {
    public:
        static juce::AudioPluginInstance* forRate (double sampleRate, int blockSize)
        {
            static std::map<std::pair<double, int>, std::unique_ptr<juce::AudioPluginInstance>> instances;
            auto& instance = instances[{ sampleRate, blockSize }];

            if (instance == nullptr && isInstalled())
                instance = _create (sampleRate, blockSize);

            return instance.get();
        }

        static bool isInstalled()
        {
            return juce::File ("/usr/lib/lv2/lsp-plugins.lv2/para_equalizer_x16_stereo.ttl").existsAsFile();
        }

        static juce::String lastProblem;

    private:
        static std::unique_ptr<juce::AudioPluginInstance> _create (double sampleRate, int blockSize)
        {
            juce::LV2PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, lspUri);
            if (found.isEmpty())
                return nullptr;

            juce::String error;
            auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
            if (instance == nullptr)
                return nullptr;

            // JUCE's LV2 hosting re-creates the plug-in from its saved state when it prepares,
            // so whatever was set before is gone: the bells are set after it.
            instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);

            for (int k = 0; k < 8; ++k)
            {
                const auto index = juce::String (k);
                _set (*instance, "Filter type " + index, "Bell");
                _set (*instance, "Frequency " + index, juce::String (100.0 * std::pow (2.0, k)));
                _set (*instance, "Gain " + index, juce::String (std::pow (10.0, (k % 2 == 0 ? 6.0 : -6.0) / 20.0)));
                _set (*instance, "Quality factor " + index, "1");
            }

            juce::MidiBuffer midi;
            const auto gains = measureTones ([&] (juce::AudioBuffer<float>& buffer) { instance->processBlock (buffer, midi); },
                                             sampleRate, blockSize);

            if (! boostsAndCuts (gains))
            {
                lastProblem = "LSP gives " + juce::String (gains.low, 2) + " dB at 100 Hz and " + juce::String (gains.high, 2)
                            + " dB at 200 Hz, not its bells: peer skipped";
                return nullptr;
            }

            return instance;
        }

        static void _set (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
        {
            for (auto* parameter : instance.getParameters())
                if (parameter->getName (64) == name)
                    parameter->setValueNotifyingHost (parameter->getValueForText (text));
        }
    };

    juce::String LspPeer::lastProblem;

    //==============================================================================
    /** One instance of ours, prepared and in the state asked for, its fade-in over. */
    struct OurInstance
    {
        OurInstance (int numPaths, double sampleRate, int blockSize, int limitingOption, bool straight = false)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            node = dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeId));
            if (node == nullptr)
                return;

            node->getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, limitingOption, nullptr);
            node->setDSPPaths (makePaths (numPaths, straight), QRVTiravo::Scale18dB, -1);
            morph = processor.getParameters()[QRVParameters::MORPH_INDEX];
            morph->setValue (0.0f);

            // Two seconds of audio with the message thread served in between: the fade-in and
            // any preparation asked of the message thread are over before timing.
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                if (i % 64 == 0)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
        }

        /** Whether it does what its state says, at the two tones: the response of the bank's
            coefficient sets within 0.3 dB (0 dB within 0.05 dB without paths), and with the 8
            bells the boost and the cut. */
        bool filtersAsSet (int numPaths, double sampleRate, int blockSize)
        {
            juce::MidiBuffer midi;
            const auto gains = measureTones ([&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); },
                                             sampleRate, blockSize);

            if (numPaths == 0)
                return std::abs (gains.low) < 0.05 && std::abs (gains.high) < 0.05;

            const auto& bank = node->getFilterBank();
            const bool asCoefficients = std::abs (gains.low - QRVToneCheck::seriesResponseDecibels (bank, 100.0)) < 0.3
                                     && std::abs (gains.high - QRVToneCheck::seriesResponseDecibels (bank, 200.0)) < 0.3;
            return asCoefficients && (numPaths != 8 || boostsAndCuts (gains));
        }

        TiravoAudioProcessor processor;
        QRVTiravoNode* node = nullptr;
        juce::AudioProcessorParameter* morph = nullptr;
    };

    //==============================================================================
    void BM_QRVInstanceVersusLsp (benchmark::State& state)
    {
        const int numPaths = (int) state.range (0);
        const double sampleRate = (double) state.range (1);
        const int blockSize = (int) state.range (2);
        const bool morphing = state.range (3) != 0;
        const bool straight = state.range (3) == 2;
        const int limitingOption = (int) state.range (4);
        const bool cold = state.range (5) != 0;

        // The state timed, and (Morph automated, or a limiter option on) the state it is compared
        // with: Morph still, limiter off.
        OurInstance ours (numPaths, sampleRate, blockSize, limitingOption, straight);
        std::unique_ptr<OurInstance> reference;
        if (morphing || limitingOption != 0)
            reference = std::make_unique<OurInstance> (numPaths, sampleRate, blockSize, 0, straight);

        if (ours.node == nullptr || (reference != nullptr && reference->node == nullptr))
        {
            state.SkipWithError ("the instance has no effect node");
            return;
        }

        if (! ours.filtersAsSet (numPaths, sampleRate, blockSize)
            || (reference != nullptr && ! reference->filtersAsSet (numPaths, sampleRate, blockSize)))
        {
            state.SkipWithError ("the instance does not filter as its paths say");
            return;
        }

        auto* peer = LspPeer::forRate (sampleRate, blockSize);
        const auto source = makeSource (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int64_t block = 0;

        auto timeBlock = [&] (auto&& process)
        {
            buffer.makeCopyOf (source, true);
            if (cold)
                emptyCoreCaches();
            const auto start = std::chrono::steady_clock::now();
            process();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        };

        juce::ScopedNoDenormals noDenormals;
        double oursSeconds = 0.0, referenceSeconds = 0.0, peerSeconds = 0.0;
        std::vector<double> oursBlocks, referenceBlocks;
        oursBlocks.reserve (QRVBlockTimes::maximumKept);
        referenceBlocks.reserve (QRVBlockTimes::maximumKept);

        auto timeReference = [&]
        {
            const double seconds = timeBlock ([&] { reference->processor.processBlock (buffer, midi); });
            referenceSeconds += seconds;
            if (referenceBlocks.size() < QRVBlockTimes::maximumKept)
                referenceBlocks.push_back (seconds);
        };

        for (auto _ : state)
        {
            if (morphing)
                ours.morph->setValue (0.2f + 0.6f * (float) std::abs ((block % 32) - 16) / 16.0f);
            ++block;

            // Whichever instance runs right after the peer finds the caches the peer has just
            // filled with its own work: the two instances take that place in turn.
            const bool referenceFirst = reference != nullptr && block % 2 == 0;
            if (referenceFirst)
                timeReference();

            const double oursBlock = timeBlock ([&] { ours.processor.processBlock (buffer, midi); });
            oursSeconds += oursBlock;
            if (oursBlocks.size() < QRVBlockTimes::maximumKept)
                oursBlocks.push_back (oursBlock);
            state.SetIterationTime (oursBlock);

            if (reference != nullptr && ! referenceFirst)
                timeReference();

            if (peer != nullptr)
                peerSeconds += timeBlock ([&] { peer->processBlock (buffer, midi); });
        }

        const double samples = (double) state.iterations() * blockSize;
        state.counters["ns_per_stereo_sample"] = oursSeconds * 1.0e9 / samples;
        state.SetItemsProcessed (state.iterations() * blockSize);

        if (reference != nullptr)
        {
            state.counters["reference_ns_per_stereo_sample"] = referenceSeconds * 1.0e9 / samples;
            state.counters[morphing ? "ratio_to_still" : "ratio_to_off"] = referenceSeconds > 0.0 ? oursSeconds / referenceSeconds : 0.0;

            const double referenceMedian = QRVBlockTimes::median (referenceBlocks);
            state.counters[morphing ? "median_ratio_to_still" : "median_ratio_to_off"] = referenceMedian > 0.0 ? QRVBlockTimes::median (oursBlocks) / referenceMedian : 0.0;
        }

        if (peer == nullptr)
        {
            const juce::String label = ! LspPeer::isInstalled() ? "lsp-plugins-lv2 not installed: peer skipped"
                                     : LspPeer::lastProblem.isNotEmpty() ? LspPeer::lastProblem
                                                                         : "LSP failed to load: peer skipped";
            state.SetLabel (label.toStdString());
            return;
        }

        state.counters["lsp_ns_per_stereo_sample"] = peerSeconds * 1.0e9 / samples;
        state.counters["ratio_to_lsp"] = peerSeconds > 0.0 ? oursSeconds / peerSeconds : 0.0;
    }
}

BENCHMARK (BM_QRVInstanceVersusLsp)
    ->ArgNames ({ "paths", "rate", "block", "morph", "limiter", "cold" })
    ->ArgsProduct ({ { 0, 8 }, { 48000 }, { 32, 256, 1024 }, { 0 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 1, 16 }, { 48000 }, { 256 }, { 0 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 8 }, { 44100, 96000 }, { 256 }, { 0 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 8, 16 }, { 48000 }, { 256 }, { 1, 2 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 8 }, { 48000 }, { 64, 1024 }, { 1 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 0, 8 }, { 48000 }, { 256 }, { 0 }, { 1, 2 }, { 0 } })
    ->ArgsProduct ({ { 8 }, { 48000 }, { 256 }, { 0, 1, 2 }, { 0 }, { 1 } })
    ->UseManualTime();

} // namespace
} // namespace QRVInstanceVersusPeerBench
