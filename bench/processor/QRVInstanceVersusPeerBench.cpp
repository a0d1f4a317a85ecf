#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace QRVInstanceVersusPeerBench
{
namespace
{

// The whole instance's processBlock (host blocks of 256 stereo samples) with 0, 1, 8 and 16 peak
// paths at 44.1, 48 and 96 kHz, with Morph at rest and with Morph automated every block (every
// filter then glides and remakes its coefficients every sample). Beside it, in the same
// iteration, the Linux equaliser the effect is measured against: LSP Parametric Equalizer x16
// Stereo with 8 bells at 100, 200, .. 12 800 Hz, Q 1, alternating +6 and -6 dB, loaded through
// JUCE's LV2 hosting. Our paths sit at the same centres, Q and gains (16 paths add the half-octave
// points between them, 1 path the first one).
// Counters: ns per stereo host sample of ours and of the peer, and "ratio_to_lsp" (ours / LSP's 8
// bells). Without the package lsp-plugins-lv2 the label says so and the peer is skipped.

namespace
{
    constexpr int blockSize = 256;
    constexpr int effectNodeId = 3;
    const juce::String lspUri { "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo" };

    /** The x of a frequency on the equaliser's axis (10 Hz .. 22 kHz, 1000^x). */
    float xOfFrequency (double frequency)
    {
        return (float) (std::log (1.0 + (frequency - 10.0) * 999.0 / 21990.0) / std::log (1000.0));
    }

    /** Peaks at 100 Hz x 2^(k/2) (8 paths: whole octaves), +6 and -6 dB in turn, Q 1 (adaptive Q
        keeps 6 dB at Q 1); each one's second point an octave higher with the opposite gain, where
        Morph takes it. */
    std::vector<QRVTiravo_DSPPath> makePaths (int count)
    {
        std::vector<QRVTiravo_DSPPath> paths;
        const double step = count > 8 ? 0.5 : 1.0;

        for (int i = 0; i < count; ++i)
        {
            const double frequency = 100.0 * std::pow (2.0, step * i);
            const float gainDb = i % 2 == 0 ? 6.0f : -6.0f;
            QRVTiravo_DSPPath path;
            path.q = 1.0f;
            path.points.add ({ xOfFrequency (frequency), (18.0f - gainDb) / 36.0f, 0.0f, 0.0f });
            path.points.add ({ xOfFrequency (2.0 * frequency), (18.0f + gainDb) / 36.0f, 0.0f, 0.0f });
            paths.push_back (path);
        }

        return paths;
    }

    juce::AudioBuffer<float> makeSource()
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        juce::AudioBuffer<float> source (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                source.setSample (c, n, noise (random));
        return source;
    }

    //==============================================================================
    /** LSP's equaliser with 8 bells, one per rate, loaded once. */
    class LspPeer
    {
    public:
        static juce::AudioPluginInstance* forRate (double sampleRate)
        {
            static std::map<double, std::unique_ptr<juce::AudioPluginInstance>> instances;
            auto& instance = instances[sampleRate];

            if (instance == nullptr && isInstalled())
                instance = _create (sampleRate);

            return instance.get();
        }

        static bool isInstalled()
        {
            return juce::File ("/usr/lib/lv2/lsp-plugins.lv2/para_equalizer_x16_stereo.ttl").existsAsFile();
        }

    private:
        static std::unique_ptr<juce::AudioPluginInstance> _create (double sampleRate)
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

            for (int k = 0; k < 8; ++k)
            {
                const auto index = juce::String (k);
                _set (*instance, "Filter type " + index, "Bell");
                _set (*instance, "Frequency " + index, juce::String (100.0 * std::pow (2.0, k)));
                _set (*instance, "Gain " + index, juce::String (std::pow (10.0, (k % 2 == 0 ? 6.0 : -6.0) / 20.0)));
                _set (*instance, "Quality factor " + index, "1");
            }

            instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
            return instance;
        }

        static void _set (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
        {
            for (auto* parameter : instance.getParameters())
                if (parameter->getName (64) == name)
                    parameter->setValue (parameter->getValueForText (text));
        }
    };

    //==============================================================================
    void BM_QRVInstanceVersusLsp (benchmark::State& state)
    {
        const int numPaths = (int) state.range (0);
        const double sampleRate = (double) state.range (1);
        const bool morphing = state.range (2) != 0;

        TiravoAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        auto* node = dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeId));
        if (node == nullptr)
        {
            state.SkipWithError ("the instance has no effect node");
            return;
        }
        node->setDSPPaths (makePaths (numPaths), QRVTiravo::Scale18dB, -1);

        auto* morph = processor.getParameters()[QRVParameters::MORPH_INDEX];
        morph->setValue (0.0f);

        auto* peer = LspPeer::forRate (sampleRate);
        const auto source = makeSource();
        juce::AudioBuffer<float> ours (2, blockSize), theirs (2, blockSize);
        juce::MidiBuffer midi;
        int64_t block = 0;

        auto runOurs = [&]
        {
            if (morphing)
                morph->setValue (0.2f + 0.6f * (float) std::abs ((block % 32) - 16) / 16.0f);
            ++block;
            processor.processBlock (ours, midi);
        };

        // Two seconds of audio with the message thread served in between: the fade-in and any
        // preparation asked of the message thread are over before timing.
        for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
        {
            ours.makeCopyOf (source, true);
            runOurs();
            if (i % 64 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        juce::ScopedNoDenormals noDenormals;
        double oursSeconds = 0.0, peerSeconds = 0.0;

        for (auto _ : state)
        {
            ours.makeCopyOf (source, true);
            const auto start = std::chrono::steady_clock::now();
            runOurs();
            benchmark::DoNotOptimize (ours.getReadPointer (0));
            const auto end = std::chrono::steady_clock::now();
            const double oursBlock = std::chrono::duration<double> (end - start).count();
            oursSeconds += oursBlock;
            state.SetIterationTime (oursBlock);

            if (peer != nullptr)
            {
                theirs.makeCopyOf (source, true);
                const auto peerStart = std::chrono::steady_clock::now();
                peer->processBlock (theirs, midi);
                benchmark::DoNotOptimize (theirs.getReadPointer (0));
                peerSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - peerStart).count();
            }
        }

        const double samples = (double) state.iterations() * blockSize;
        state.counters["ns_per_stereo_sample"] = oursSeconds * 1.0e9 / samples;
        state.SetItemsProcessed (state.iterations() * blockSize);

        if (peer == nullptr)
        {
            state.SetLabel (LspPeer::isInstalled() ? "LSP failed to load: peer skipped"
                                                   : "lsp-plugins-lv2 not installed: peer skipped");
            return;
        }

        state.counters["lsp_ns_per_stereo_sample"] = peerSeconds * 1.0e9 / samples;
        state.counters["ratio_to_lsp"] = peerSeconds > 0.0 ? oursSeconds / peerSeconds : 0.0;
    }
}

BENCHMARK (BM_QRVInstanceVersusLsp)
    ->ArgNames ({ "paths", "rate", "morph" })
    ->ArgsProduct ({ { 0, 1, 8, 16 }, { 44100, 48000, 96000 }, { 0, 1 } })
    ->UseManualTime();

} // namespace
} // namespace QRVInstanceVersusPeerBench
