#include <benchmark/benchmark.h>

#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SignalAnalysis.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace QRVSigDspShare3Bench
{
namespace
{

// The analysis group at the sizes it is used at: the reassigned spectrum (one windowed FFT plus one
// per reassigned output) against the plain windowed spectrum, the prediction-error filter at the
// usual speech and audio orders, and the fundamental-frequency methods on one 2048-sample frame.
namespace
{
using sigdsp::BlockOps;
using sigdsp::SignalAnalysis;

std::vector<float> noise (std::size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v (count);
    for (auto& x : v)
        x = uniform (generator);
    return v;
}

/** Three partials in a little noise: peaks for the amplitude scan and a clear period for pitch. */
std::vector<float> tone (int n)
{
    auto x = noise (std::size_t (n), 7);
    for (int i = 0; i < n; ++i)
        x[std::size_t (i)] = 0.01f * x[std::size_t (i)] + 0.5f * std::sin (0.0731f * float (i))
                             + 0.3f * std::sin (0.1462f * float (i) + 1.0f) + 0.2f * std::sin (0.2193f * float (i) + 2.0f);
    return x;
}

//==============================================================================
struct Window
{
    explicit Window (int n) : w (std::size_t (n) + 1), dw (std::size_t (n) + 1), tw (std::size_t (n) + 1), tab (4)
    {
        BlockOps::hann (w.data(), n + 1);
        SignalAnalysis::prespec (w.data(), dw.data(), tw.data(), tab.data(), n);
    }
    std::vector<float> w, dw, tw, tab;
};

// Each call restores the frame (spec works in place), the same copy for every variant.
void BM_SpectrumReassigned (benchmark::State& state)
{
    const int n = int (state.range (0));
    const Window window (n);
    const auto frame = tone (n);
    std::vector<float> d (static_cast<std::size_t> (n)), f (static_cast<std::size_t> (n)), a (static_cast<std::size_t> (n / 2)),
        t (static_cast<std::size_t> (n)), tmp (static_cast<std::size_t> (n));
    for (auto _ : state)
    {
        std::memcpy (d.data(), frame.data(), sizeof (float) * std::size_t (n));
        SignalAnalysis::spec (d.data(), f.data(), a.data(), t.data(), n, window.w.data(), window.dw.data(),
                              window.tw.data(), tmp.data(), window.tab.data());
        benchmark::DoNotOptimize (a.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}

void BM_SpectrumPeaksOnly (benchmark::State& state)
{
    const int n = int (state.range (0));
    const Window window (n);
    const auto frame = tone (n);
    std::vector<float> d (static_cast<std::size_t> (n)), a (static_cast<std::size_t> (n / 2));
    for (auto _ : state)
    {
        std::memcpy (d.data(), frame.data(), sizeof (float) * std::size_t (n));
        SignalAnalysis::spec (d.data(), nullptr, a.data(), nullptr, n, window.w.data(), window.dw.data(),
                              window.tw.data(), nullptr, window.tab.data());
        benchmark::DoNotOptimize (a.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}

BENCHMARK (BM_SpectrumReassigned)->Name ("spec reassigned (f, a, t)")->Arg (1024)->Arg (4096);
BENCHMARK (BM_SpectrumPeaksOnly)->Name ("spec peaks only (a)")->Arg (1024)->Arg (4096);

//==============================================================================
// Blocks of 512 samples through the prediction-error filter, its state carried between calls.
void BM_PredictionError (benchmark::State& state)
{
    const int order = int (state.range (0));
    constexpr int block = 512;
    const auto input = tone (block);
    std::vector<double> a (static_cast<std::size_t> (order + 1));
    a[0] = 1.0;
    for (int j = 1; j <= order; ++j)
        a[std::size_t (j)] = 0.5 * std::pow (-0.8, j) / j;
    std::vector<float> d (input), st (static_cast<std::size_t> (order), 0.0f);
    for (auto _ : state)
    {
        std::memcpy (d.data(), input.data(), sizeof (float) * block);
        SignalAnalysis::lpanalyze (d.data(), st.data(), a.data(), block, order);
        benchmark::DoNotOptimize (d.data());
    }
    state.SetItemsProcessed (state.iterations() * block);
}

BENCHMARK (BM_PredictionError)->Name ("lpanalyze 512 samples")->Arg (16)->Arg (32);

//==============================================================================
void BM_Fundamental (benchmark::State& state)
{
    const int method = int (state.range (0));
    constexpr int frame = 2048;
    const auto x = tone (frame);
    for (auto _ : state)
        benchmark::DoNotOptimize (SignalAnalysis::fundamental (x.data(), frame, method));
    state.SetItemsProcessed (state.iterations() * frame);
}

BENCHMARK (BM_Fundamental)->Name ("fundamental 2048 samples, method")->DenseRange (0, 3);
} // namespace

} // namespace
} // namespace QRVSigDspShare3Bench
