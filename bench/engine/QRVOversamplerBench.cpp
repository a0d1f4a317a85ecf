#include <benchmark/benchmark.h>

#include "engine/dsp/filters/QRVOversampler.h"
#include "engine/dsp/QRVSimdSupport.h"
#include "engine/node/QRVTiravoNode.h"

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <random>
#include <vector>

namespace QRVOversamplerBench
{
namespace
{

// The effect's 2x oversampler, up and down around an untouched oversampled block (the filter
// bank's place), at 48 kHz stereo in host blocks of 256 samples: our polyphase half-band FIR
// (baseline SSE2 kernel, and AVX2 with FMA where the processor has them) beside JUCE's 2x
// equiripple half-band FIR at maximum quality, which the effect used before, in the same
// iteration. Counters: ns per stereo host sample of each and their ratio (ours / JUCE's).

namespace
{
    constexpr int blockSize = 256;
    constexpr float sampleRate = 48000.0f;

    void BM_QRVOversamplerVersusJuce (benchmark::State& state)
    {
        // 0 the SSE2 kernels, 1 AVX2, 2 AVX-512.
        const int kernels = (int) state.range (0);

        if ((kernels >= 1 && ! QRVSimdSupport::processorHasAvx2AndFma()) || (kernels == 2 && ! QRVSimdSupport::processorHasAvx512()))
        {
            state.SkipWithError ("the processor lacks these kernels' instructions");
            return;
        }

        QRVSimdSupport::setAvx2AndFmaAllowed (kernels >= 1);
        QRVSimdSupport::setAvx512Allowed (kernels == 2);
        QRVOversampler ours;
        ours.setAutomaticTargetRate (88200);
        ours.prepareToPlay (sampleRate, (float) blockSize);
        QRVSimdSupport::setAvx2AndFmaAllowed (true);
        QRVSimdSupport::setAvx512Allowed (true);

        juce::dsp::Oversampling<float> juce (2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        juce.setUsingIntegerLatency (true);
        juce.initProcessing ((size_t) blockSize);

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                source.setSample (c, n, noise (random));

        juce::ScopedNoDenormals noDenormals;
        double oursSeconds = 0.0, juceSeconds = 0.0;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            auto start = std::chrono::steady_clock::now();
            const auto up = ours.processUp (buffer.getReadPointer (0), buffer.getReadPointer (1), blockSize);
            benchmark::DoNotOptimize (up.left);
            ours.processDown (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
            benchmark::ClobberMemory();
            auto middle = std::chrono::steady_clock::now();

            buffer.makeCopyOf (source, true);
            const auto afterCopy = std::chrono::steady_clock::now();
            juce::dsp::AudioBlock<float> block (buffer);
            auto oversampled = juce.processSamplesUp (block);
            benchmark::DoNotOptimize (oversampled.getChannelPointer (0));
            juce.processSamplesDown (block);
            benchmark::ClobberMemory();
            const auto end = std::chrono::steady_clock::now();

            const double oursBlock = std::chrono::duration<double> (middle - start).count();
            oursSeconds += oursBlock;
            juceSeconds += std::chrono::duration<double> (end - afterCopy).count();
            state.SetIterationTime (oursBlock);
        }

        const double samples = (double) state.iterations() * blockSize;
        state.counters["ns_per_stereo_sample"] = oursSeconds * 1.0e9 / samples;
        state.counters["juce_ns_per_stereo_sample"] = juceSeconds * 1.0e9 / samples;
        state.counters["ratio"] = juceSeconds > 0.0 ? oursSeconds / juceSeconds : 0.0;
        state.counters["latency"] = ours.getLatencyInSamples();
        state.counters["juce_latency"] = juce.getLatencyInSamples();
        state.SetItemsProcessed (state.iterations() * blockSize);
    }
    // The oversampler as the effect's node runs it, at 48 kHz stereo with the fastest kernels:
    // a host block arrives in the graph's chunks (278 frames at most, as for a 1024 block), each
    // in the node's pieces (QRVTiravoNode::pieceLength); per piece a round trip in place (no
    // bank), or up and then down from a separate bank output buffer (the bank's place, here a
    // copy). Counter: ns per stereo host sample.
    void BM_QRVOversamplerInPieces (benchmark::State& state)
    {
        const int hostBlock = (int) state.range (0);
        const bool outOfPlace = state.range (1) != 0;
        constexpr int chunkFrames = 278;
        const int preparedFrames = std::min (hostBlock, chunkFrames);

        QRVOversampler ours;
        ours.setAutomaticTargetRate (88200);
        ours.prepareToPlay (sampleRate, (float) preparedFrames);

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> source (2, hostBlock), buffer (2, hostBlock);
        juce::AudioBuffer<float> bank (2, 2 * preparedFrames);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < hostBlock; ++n)
                source.setSample (c, n, noise (random));

        juce::ScopedNoDenormals noDenormals;
        double seconds = 0.0;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            const auto start = std::chrono::steady_clock::now();
            float* left = buffer.getWritePointer (0);
            float* right = buffer.getWritePointer (1);

            for (int chunk = 0; chunk < hostBlock; chunk += chunkFrames)
            {
                const int chunkEnd = std::min (hostBlock, chunk + chunkFrames);
                const int pieceFrames = QRVTiravoNode::pieceLength (chunkEnd - chunk, preparedFrames);

                for (int piece = chunk; piece < chunkEnd; piece += pieceFrames)
                {
                    const int frames = std::min (pieceFrames, chunkEnd - piece);

                    if (outOfPlace)
                    {
                        const auto up = ours.processUp (left + piece, right + piece, frames);
                        std::copy (up.left, up.left + up.numSamples, bank.getWritePointer (0));
                        std::copy (up.right, up.right + up.numSamples, bank.getWritePointer (1));
                        ours.processDown (bank.getWritePointer (0), bank.getWritePointer (1), left + piece, right + piece, frames);
                    }
                    else
                    {
                        ours.processRoundTrip (left + piece, right + piece, frames);
                    }
                }
            }

            benchmark::ClobberMemory();
            const double blockSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            seconds += blockSeconds;
            state.SetIterationTime (blockSeconds);
        }

        state.counters["ns_per_stereo_sample"] = seconds * 1.0e9 / ((double) state.iterations() * hostBlock);
        state.SetItemsProcessed (state.iterations() * hostBlock);
    }
}

BENCHMARK (BM_QRVOversamplerInPieces)
    ->ArgNames ({ "block", "bank" })
    ->ArgsProduct ({ { 32, 256, 1024 }, { 0, 1 } })
    ->UseManualTime();

BENCHMARK (BM_QRVOversamplerVersusJuce)->ArgName ("kernels")->Arg (0)->Arg (1)->Arg (2)->UseManualTime();

} // namespace
} // namespace QRVOversamplerBench
