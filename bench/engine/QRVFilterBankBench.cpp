#include <benchmark/benchmark.h>

#include "QRVBareBiquadCascade.h"
#include "QRVBlockTimes.h"

#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace QRVFilterBankBench
{
namespace
{

// The morphing filter bank on stereo audio at 88.2 kHz (the node's oversampled rate) with 1, 4, 8
// and 16 stereo paths, in series and in parallel, with targets at rest and with Morph moving every
// block (so every filter glides and remakes its coefficients every sample). Each block times what
// the node runs: setParameters, then processBlock. Beside it, in the same binary, a bare cascade of
// the same number of transposed-direct-form-II double biquads per channel with the coefficients the
// bank's filters stand at: a good vector cascade (QRVBareVectorCascade) at the bank's width,
// AVX-512 or AVX2 with fused multiply-adds, or SSE2 where the bank runs the baseline. Before
// timing, the bank at rest is checked against it on noise, so both are known to run the same
// filters.
// The last argument chooses the bank's vector kernels: 0 the widest the processor has (AVX-512),
// 1 AVX2, 2 the SSE2 baseline alone.
// Counters: ns per stereo sample of each and their ratio (bank / bare), and "median_block_ns", the
// bank's median block, which a block now and then taken from the core by another process (this
// benchmark's core may be shared) leaves where it is, unlike the mean.

namespace
{
    constexpr float sampleRate = 88200.0f;
    constexpr int blockSize = 512;

    /** Stereo peaks spread over the spectrum, each with a morph point elsewhere. */
    std::vector<QRVTiravo_DSPPath> makePaths (int count)
    {
        std::vector<QRVTiravo_DSPPath> paths;

        for (int i = 0; i < count; ++i)
        {
            const float x = 0.15f + 0.7f * (float) i / (float) std::max (count - 1, 1);
            QRVTiravo_DSPPath path;
            path.filterType = 4;
            path.routing = QRVTiravo_DSPPath::stereoRouting;
            path.q = 1.2f;
            path.points.add ({ x, i % 2 == 0 ? 0.35f : 0.65f, 0.0f, 0.0f });
            path.points.add ({ 1.0f - x, 0.5f, 0.5f, i % 2 == 0 ? 0.9f : 0.1f });
            paths.push_back (path);
        }

        return paths;
    }

    /** Whether the bank, at rest, and the bare cascade give the same output on the same noise
        (the cascade's delayed by its latency), to well within float rounding; leaves both
        running where they were, their memories aside. */
    bool _runsTheSameFilters (QRVTiravo& bank, QRVBareVectorCascade bareRun, const std::vector<float>& inputLeft,
                              const std::vector<float>& inputRight)
    {
        std::vector<float> bankLeft (inputLeft), bankRight (inputRight), bareLeft (inputLeft), bareRight (inputRight);
        bank.processBlock (bankLeft.data(), bankRight.data(), (int) bankLeft.size());
        bareRun.process (bareLeft.data(), bareRight.data(), (int) bareLeft.size());

        const auto latency = (size_t) bareRun.getLatency();
        double largest = 0.0, error = 0.0;

        for (size_t n = latency; n < bankLeft.size(); ++n)
        {
            largest = std::max (largest, (double) std::abs (bankLeft[n - latency]));
            error = std::max (error, (double) std::abs (bankLeft[n - latency] - bareLeft[n]));
            error = std::max (error, (double) std::abs (bankRight[n - latency] - bareRight[n]));
        }

        return largest > 0.01 && error < 1.0e-4 * largest;
    }

    void BM_QRVFilterBank (benchmark::State& state)
    {
        const int numPaths = static_cast<int> (state.range (0));
        const bool parallel = state.range (1) != 0;
        const bool moving = state.range (2) != 0;
        const int kernels = (int) state.range (3);
        QRVSimdSupport::setAvx512Allowed (kernels == 0);
        QRVSimdSupport::setAvx2AndFmaAllowed (kernels <= 1);

        QRVTiravo bank;
        bank.prepareToPlay (sampleRate, (float) blockSize);
        bank.exchangePaths (bank.preparePaths (makePaths (numPaths)));

        auto placeAt = [&] (float morph, bool immediate)
        {
            bank.setParameters (QRVTiravo::Scale18dB, morph, 0.0f, 0.0f, 1.0f, 0.0f, parallel, false, -1, immediate);
        };

        placeAt (0.3f, true);

        // The bare cascade takes the coefficients the bank's filters stand at.
        std::vector<QRVBareBiquad> bare;
        {
            float left = 0.0f, right = 0.0f;
            bank.processSamplePair (left, right);

            for (const auto& filter : bank.getPathSet()->getFilters())
            {
                const auto& c = filter->getLeftCoefficients();
                bare.push_back ({ c.getB0(), c.getB1(), c.getB2(), c.getA1(), c.getA2() });
            }
        }

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> inputLeft (blockSize), inputRight (blockSize);
        for (int n = 0; n < blockSize; ++n)
        {
            inputLeft[(size_t) n] = noise (random);
            inputRight[(size_t) n] = noise (random);
        }

        using Width = QRVBareVectorCascade::Width;
        const Width bareWidth = QRVSimdSupport::useAvx512() ? Width::widest : (QRVSimdSupport::useAvx2AndFma() ? Width::wide : Width::narrow);
        QRVBareVectorCascade bareRun (bare, bareWidth);
        std::vector<float> left (blockSize), right (blockSize), bareLeft (blockSize), bareRight (blockSize);
        juce::ScopedNoDenormals noDenormals;

        if (! parallel && ! _runsTheSameFilters (bank, bareRun, inputLeft, inputRight))
        {
            state.SkipWithError ("the bare cascade does not run the bank's filters");
            return;
        }

        double bankSeconds = 0.0, bareSeconds = 0.0;
        int64_t block = 0;
        std::vector<double> bankBlocks;
        bankBlocks.reserve (QRVBlockTimes::maximumKept);

        for (auto _ : state)
        {
            // Moving: Morph sweeps back and forth, a new target every block before the 511-sample
            // glide of the last one ends.
            const float morph = moving ? 0.3f + 0.4f * (float) (block % 16) / 15.0f : 0.3f;
            ++block;
            std::copy (inputLeft.begin(), inputLeft.end(), left.begin());
            std::copy (inputRight.begin(), inputRight.end(), right.begin());

            const auto start = std::chrono::steady_clock::now();

            placeAt (morph, false);
            bank.processBlock (left.data(), right.data(), blockSize);

            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
            const auto middle = std::chrono::steady_clock::now();

            std::copy (inputLeft.begin(), inputLeft.end(), bareLeft.begin());
            std::copy (inputRight.begin(), inputRight.end(), bareRight.begin());
            const auto bareStart = std::chrono::steady_clock::now();
            bareRun.process (bareLeft.data(), bareRight.data(), blockSize);

            benchmark::DoNotOptimize (bareLeft.data());
            benchmark::DoNotOptimize (bareRight.data());
            benchmark::ClobberMemory();
            const auto end = std::chrono::steady_clock::now();

            const double bankBlock = std::chrono::duration<double> (middle - start).count();
            bankSeconds += bankBlock;
            if (bankBlocks.size() < QRVBlockTimes::maximumKept)
                bankBlocks.push_back (bankBlock);
            bareSeconds += std::chrono::duration<double> (end - bareStart).count();
            state.SetIterationTime (bankBlock);
        }

        const double stereoSamples = (double) state.iterations() * blockSize;
        state.counters["ns_per_stereo_sample"] = bankSeconds * 1.0e9 / stereoSamples;
        state.counters["bare_ns_per_stereo_sample"] = bareSeconds * 1.0e9 / stereoSamples;
        state.counters["ratio"] = bareSeconds > 0.0 ? bankSeconds / bareSeconds : 0.0;
        state.counters["median_block_ns"] = QRVBlockTimes::median (bankBlocks) * 1.0e9;
        state.SetItemsProcessed (state.iterations() * blockSize);

        QRVSimdSupport::setAvx512Allowed (true);
        QRVSimdSupport::setAvx2AndFmaAllowed (true);
    }
}

BENCHMARK (BM_QRVFilterBank)
    ->ArgNames ({ "paths", "parallel", "moving", "kernels" })
    ->ArgsProduct ({ { 1, 4, 8, 16 }, { 0, 1 }, { 0, 1 }, { 0, 1, 2 } })
    ->UseManualTime();

} // namespace
} // namespace QRVFilterBankBench
