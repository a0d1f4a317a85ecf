#include <benchmark/benchmark.h>

#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <algorithm>
#include <random>
#include <vector>

namespace QRVSoftClipLimiterBench
{
namespace
{

// The output limiter alone, options 1 and 2, at 48 kHz stereo in host pieces of 256 samples (the
// effect node's piece): noise at +-0.25, where the followers stay below the knee and every gain
// is 1 (the effect node benchmark's signal), and noise at +-2, where the limiter works on every
// sample. Kernels: avx2 0 the SSE2 baseline, avx2 1 AVX2 with FMA, and with avx512 1 the AVX-512
// versions where a kernel has one. Counter: ns per stereo sample.

namespace
{
    constexpr int blockSize = 256;
    constexpr int numBlocks = 64;

    void BM_QRVSoftClipLimiter (benchmark::State& state)
    {
        const int option = (int) state.range (0);
        const float level = (float) state.range (1) / 100.0f;
        const bool avx2 = state.range (2) != 0;
        const bool avx512 = state.range (3) != 0;

        if (avx2 && ! QRVSimdSupport::processorHasAvx2AndFma())
        {
            state.SkipWithError ("the processor lacks AVX2 and FMA");
            return;
        }

        if (avx512 && ! QRVSimdSupport::processorHasAvx512())
        {
            state.SkipWithError ("the processor lacks AVX-512");
            return;
        }

        QRVSimdSupport::setAvx2AndFmaAllowed (avx2);
        QRVSimdSupport::setAvx512Allowed (avx512);
        QRVSoftClipLimiter limiter;
        limiter.prepareToPlay (48000.0f, (float) blockSize);
        limiter.setLimitingOption (option);

        // Many blocks of noise, so that no branch learns one block's pattern.
        std::mt19937 random (11);
        std::uniform_real_distribution<float> noise (-level, level);
        std::vector<float> source ((size_t) (2 * blockSize * numBlocks));
        for (auto& sample : source)
            sample = noise (random);

        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        int block = 0;

        for (auto _ : state)
        {
            const float* from = source.data() + 2 * blockSize * block;
            std::copy (from, from + blockSize, left.begin());
            std::copy (from + blockSize, from + 2 * blockSize, right.begin());
            limiter.processBlock (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            block = (block + 1) % numBlocks;
        }

        QRVSimdSupport::setAvx2AndFmaAllowed (true);
        QRVSimdSupport::setAvx512Allowed (true);
        state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (BM_QRVSoftClipLimiter)
    ->ArgNames ({ "option", "level_percent", "avx2", "avx512" })
    ->ArgsProduct ({ { 1, 2 }, { 25, 200 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 1, 2 }, { 25, 200 }, { 1 }, { 0, 1 } });

} // namespace
} // namespace QRVSoftClipLimiterBench
