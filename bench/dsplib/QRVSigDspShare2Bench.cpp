#include <benchmark/benchmark.h>

#include "dsplib/sigdsp/BlockOps.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace QRVSigDspShare2Bench
{
namespace
{

// Direct against FFT-based convolution (to locate the crossover), the recursive block filters per
// sample, and the phasor sine generator against one std::sin call per sample.
namespace
{
using sigdsp::BlockOps;

std::vector<float> noise (std::size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v (count);
    for (auto& x : v)
        x = uniform (generator);
    return v;
}

//==============================================================================
// Two signals of n samples each. Both forms overwrite their inputs, so every call first restores
// them from copies (the same copy work for both forms, small beside either convolution).

void BM_ConvolutionDirect (benchmark::State& state)
{
    const int n = int (state.range (0));
    const auto d0 = noise (std::size_t (n), 1), r = noise (std::size_t (n), 2);
    std::vector<float> d (2 * std::size_t (n));
    for (auto _ : state)
    {
        std::memcpy (d.data(), d0.data(), sizeof (float) * std::size_t (n));
        BlockOps::conv (d.data(), r.data(), n, n);
        benchmark::DoNotOptimize (d.data());
    }
    state.SetItemsProcessed (state.iterations() * (2 * n - 1));
}

void BM_ConvolutionFft (benchmark::State& state)
{
    const int n = int (state.range (0));
    const int h = BlockOps::nexthipow2 (2 * n);
    const auto d0 = noise (std::size_t (n), 1), r0 = noise (std::size_t (n), 2);
    std::vector<float> d (static_cast<std::size_t> (h)), r (static_cast<std::size_t> (h));
    for (auto _ : state)
    {
        std::memcpy (d.data(), d0.data(), sizeof (float) * std::size_t (n));
        std::memcpy (r.data(), r0.data(), sizeof (float) * std::size_t (n));
        BlockOps::fconv (d.data(), r.data(), n, n);
        benchmark::DoNotOptimize (d.data());
    }
    state.SetItemsProcessed (state.iterations() * (2 * n - 1));
}

BENCHMARK (BM_ConvolutionDirect)->Name ("conv direct")->RangeMultiplier (2)->Range (16, 8192);
BENCHMARK (BM_ConvolutionFft)->Name ("conv fft")->RangeMultiplier (2)->Range (16, 8192);

//==============================================================================
// Recursive sections on 256-sample blocks; items are samples, so the rate reads per sample.

constexpr int filterBlock = 256;

void BM_Biquad (benchmark::State& state)
{
    auto x = noise (filterBlock, 3);
    const double a[] = { 1.0, -1.8, 0.9 }, b[] = { 0.3, -0.2, 0.1 };
    double s[] = { 0.0, 0.0 };
    for (auto _ : state)
    {
        BlockOps::biquad (x.data(), filterBlock, a, b, s);
        benchmark::DoNotOptimize (x.data());
    }
    state.SetItemsProcessed (state.iterations() * filterBlock);
}

void BM_Iir1 (benchmark::State& state)
{
    auto x = noise (filterBlock, 4);
    const float a[] = { 1.0f, -0.97f }, b[] = { 0.4f, 0.25f };
    float s = 0.0f;
    for (auto _ : state)
    {
        BlockOps::iir1 (x.data(), filterBlock, a, b, &s);
        benchmark::DoNotOptimize (x.data());
    }
    state.SetItemsProcessed (state.iterations() * filterBlock);
}

BENCHMARK (BM_Biquad)->Name ("biquad 256");
BENCHMARK (BM_Iir1)->Name ("iir1 256");

//==============================================================================
// The same sine block from the generator and from std::sin per sample.

void BM_SineGenerator (benchmark::State& state)
{
    const int n = int (state.range (0));
    std::vector<float> d (static_cast<std::size_t> (n));
    float phase = 0.1f;
    for (auto _ : state)
    {
        phase = BlockOps::sine (d.data(), n, 7.3f, phase, false);
        benchmark::DoNotOptimize (d.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}

void BM_SineStd (benchmark::State& state)
{
    const int n = int (state.range (0));
    std::vector<float> d (static_cast<std::size_t> (n));
    float phase = 0.1f;
    for (auto _ : state)
    {
        const double step = 2.0 * M_PI * 7.3 / double (n - 1);
        const double start = 2.0 * M_PI * double (phase);
        for (int i = 0; i < n; ++i)
            d[std::size_t (i)] = std::sin (float (start + step * i));
        phase = float (std::fmod (double (phase) + 7.3, 1.0));
        benchmark::DoNotOptimize (d.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}

BENCHMARK (BM_SineGenerator)->Name ("sine generator")->Arg (256)->Arg (4096);
BENCHMARK (BM_SineStd)->Name ("sine std::sin")->Arg (256)->Arg (4096);
} // namespace

} // namespace
} // namespace QRVSigDspShare2Bench
