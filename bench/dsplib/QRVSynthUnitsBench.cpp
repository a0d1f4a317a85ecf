/*
 * Times oscillators and filters block by block with Google Benchmark. Each benchmark builds its
 * unit and buffers first, so construction stays outside the measured time. Most then hand a small
 * lambda to a helper that makes one settling call with c = 1 and afterwards repeats the call with
 * c = 0 on the same object, whose state carries over from block to block. The helpers all end in
 * one timing routine that turns the whole loop's duration into a cost per sample. The
 * registrations at the end choose the argument values and report names.
 */
#include <benchmark/benchmark.h>

#include "dsplib/sigdsp/SynthUnits.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace QRVSynthUnitsBench
{
namespace
{

// The synthesis units: ns per sample of each oscillator waveform and of the synthesis filters, in
// blocks of 256 samples at 48 kHz with the controls held (c = 0 after a settling call), the way a
// voice runs between control changes.
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 256;
constexpr float sampleRate = 48000.0f;

/** Runs body once per benchmark iteration and reports ns per item (items per iteration). */
template <typename Body>
void timePerItem (benchmark::State& state, int itemsPerIteration, Body&& body)
{
    // The clock is read once on each side of the whole loop, so its own cost is spread over all
    // iterations instead of being added to each block.
    const auto start = Clock::now();
    for (auto _ : state)
        body();
    const double elapsedNs = std::chrono::duration<double, std::nano> (Clock::now() - start).count();
    // For example, 1000 iterations of 256 items in 512000 ns give 512000 / 256000 = 2 ns per item.
    const double items = double (state.iterations()) * itemsPerIteration;
    state.counters["ns_per_item"] = elapsedNs / items;
    state.SetItemsProcessed (state.iterations() * itemsPerIteration);
}

/** Runs update (out, n, c) once to settle, then times blocks of it with c = 0. */
template <typename Update>
void timeBlocks (benchmark::State& state, Update&& update)
{
    std::vector<float> out (blockSize);
    update (out.data(), blockSize, 1.0f);
    timePerItem (state, blockSize, [&]
    {
        update (out.data(), blockSize, 0.0f);
        // Exposing the pointer and then clobbering memory makes the compiler treat the block's
        // samples as read, so it cannot drop the stores that are being timed.
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    });
}

// One zero per sample of a block, shared by the oscillator benchmarks. The parentheses matter:
// braces would make a vector of the two elements 256 and 0.
const std::vector<int> noModulation (blockSize, 0);

//==============================================================================
void BM_FMOscCarrier (benchmark::State& state)
{
    sigdsp::FMOsc osc (20.0f, 20000.0f, sampleRate);
    // The argument is a whole percentage because benchmark arguments are integers: 50 becomes 0.5.
    const float feedback = float (state.range (0)) / 100.0f;
    timeBlocks (state, [&] (float* out, int n, float c) { osc.UpdateCar (out, n, c, 0.5f, 1.0f, feedback, noModulation.data(), false); });
}

void BM_FMOscModulator (benchmark::State& state)
{
    sigdsp::FMOsc osc (20.0f, 20000.0f, sampleRate);
    // This unit writes ints, so the float buffer in timeBlocks does not fit and the settling call
    // and timed loop are written out here.
    std::vector<int> out (blockSize);
    osc.UpdateMod (out.data(), blockSize, 1.0f, 0.5f, 1.0f, 0.0f, noModulation.data(), false);
    timePerItem (state, blockSize, [&]
    {
        osc.UpdateMod (out.data(), blockSize, 0.0f, 0.5f, 1.0f, 0.0f, noModulation.data(), false);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    });
}

void BM_VAOsc (benchmark::State& state)
{
    // 1234.5 Hz: a jump every 39 samples, so the correction runs on about one sample in ten.
    sigdsp::VAOsc osc (1234.5f, 1234.5f, sampleRate);
    osc.SetShape (int (state.range (0)));
    timeBlocks (state, [&] (float* out, int n, float c) { osc.Update (out, n, c, 0.0f, 0.3f, noModulation.data()); });
}

void BM_RawSawOsc (benchmark::State& state)
{
    sigdsp::RawSawOsc osc (20.0f, 20000.0f, sampleRate);
    timeBlocks (state, [&] (float* out, int n, float c) { osc.Update (out, n, c, 0.5f, noModulation.data()); });
}

void BM_WaveOsc (benchmark::State& state)
{
    // Eight saw-like waveforms of 2048 samples, morphing between the middle two.
    constexpr int length = 2048, waveforms = 8;
    sigdsp::WaveOsc osc (length, waveforms, 20.0f, 20000.0f, sampleRate);
    std::vector<float> spectrum (length - 2, 0.0f);
    for (int v = 0; v < waveforms; ++v)
    {
        // Harmonic h is stored at index 2(h - 1): h = 1 at 0 and h = 1023 at 2044, within the 2046
        // floats. The odd entries stay zero. The exponent grows from 1.0 for v = 0 to 1.7 for v =
        // 7, so later waveforms have weaker upper harmonics. Every pass rewrites the same entries,
        // so one buffer serves all tables.
        for (int h = 1; h < length / 2; ++h)
            spectrum[std::size_t (2 * (h - 1))] = 1.0f / std::pow (float (h), 1.0f + 0.1f * float (v));
        osc.LoadTable (spectrum.data(), v);
    }
    timeBlocks (state, [&] (float* out, int n, float c) { osc.Update (out, n, c, 0.5f, 0.0f, 0.45f, noModulation.data()); });
}

void BM_SampleOsc (benchmark::State& state)
{
    // A looped second of noise at 1.5 times its speed.
    constexpr int length = 48000;
    std::vector<float> data (length + 16);
    // Repeatable noise from -1 to 0.998, with a period of 1000 samples. The largest product, 47999
    // * 7919, is about 380 million and fits an int.
    for (int i = 0; i < length; ++i)
        data[std::size_t (i)] = float ((i * 7919) % 1000) / 500.0f - 1.0f;
    sigdsp::SampleOsc::PreComp (data.data(), length, length / 2, sampleRate);
    sigdsp::SampleOsc osc;
    std::vector<float> out (blockSize);
    osc.Update (out.data(), data.data(), blockSize, 1.0f, 1.5f, length, 0, float (length / 2));
    timePerItem (state, blockSize, [&]
    {
        benchmark::DoNotOptimize (osc.Update (out.data(), data.data(), blockSize, 0.0f, 1.5f, length, -1, float (length / 2)));
        benchmark::ClobberMemory();
    });
}

//==============================================================================
/** Filters timed on a steady input in place: a saw keeps them working as music would. */
template <typename Update>
void timeFilter (benchmark::State& state, Update&& update)
{
    std::vector<float> input (blockSize), x (blockSize);
    // A ramp of 37 samples, about 1297 Hz at 48 kHz, from -0.5 to about 0.47. A block ends
    // part-way through a ramp, at 255 % 37 = 33, so the next one starts with an early jump.
    for (int i = 0; i < blockSize; ++i)
        input[std::size_t (i)] = float (i % 37) / 37.0f - 0.5f;
    x = input;
    update (x.data(), blockSize, 1.0f);
    timePerItem (state, blockSize, [&]
    {
        // The filter overwrites x, so the input is restored each time; otherwise it would filter
        // its own output again and again. The copy is part of the measured time, but allocates
        // nothing as the sizes match.
        x = input;
        update (x.data(), blockSize, 0.0f);
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    });
}

void BM_ChambFilter (benchmark::State& state)
{
    sigdsp::ChambFilter filter (sampleRate, 40.0f);
    filter.SetType (int (state.range (0)));
    timeFilter (state, [&] (float* x, int n, float c) { filter.Update (x, n, c, 0.6f, 0.7f); });
}

void BM_ChambFilterLimited (benchmark::State& state)
{
    sigdsp::ChambFilter filter (sampleRate, 40.0f);
    filter.SetType (int (state.range (0)));
    timeFilter (state, [&] (float* x, int n, float c) { filter.UpdateCmp (x, n, c, 0.6f, 0.9f); });
}

void BM_MoogFilter (benchmark::State& state)
{
    sigdsp::MoogFilter filter (sampleRate, 40.0f);
    timeFilter (state, [&] (float* x, int n, float c) { filter.Update (x, n, c, 0.6f, 0.7f); });
}

void BM_Lowpass1 (benchmark::State& state)
{
    sigdsp::Lowpass1 filter (sampleRate, 20.0f);
    timeFilter (state, [&] (float* x, int n, float c) { filter.Update (x, n, c, 0.6f); });
}

void BM_Highpass1 (benchmark::State& state)
{
    sigdsp::Highpass1 filter (sampleRate, 20.0f);
    timeFilter (state, [&] (float* x, int n, float c) { filter.Update (x, n, c, 0.6f); });
}

void BM_Hilbert (benchmark::State& state)
{
    // No control value is passed here, so there is no settling call. Results go to two separate
    // buffers, so the input needs no restoring, and the time per item covers one input sample with
    // both its outputs.
    sigdsp::Hilbert hilbert;
    std::vector<float> input (blockSize), out1 (blockSize), out2 (blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[std::size_t (i)] = float (i % 37) / 37.0f - 0.5f;
    timePerItem (state, blockSize, [&]
    {
        hilbert.Update (input.data(), out1.data(), out2.data(), blockSize);
        benchmark::DoNotOptimize (out1.data());
        benchmark::DoNotOptimize (out2.data());
        benchmark::ClobberMemory();
    });
}
} // namespace

BENCHMARK (BM_FMOscCarrier)->Name ("SynthOsc/FMOsc/carrier/feedback_percent")->Arg (0)->Arg (50);
BENCHMARK (BM_FMOscModulator)->Name ("SynthOsc/FMOsc/modulator");
BENCHMARK (BM_VAOsc)->Name ("SynthOsc/VAOsc/shape")->Arg (0)->Arg (1);
BENCHMARK (BM_RawSawOsc)->Name ("SynthOsc/RawSawOsc");
BENCHMARK (BM_WaveOsc)->Name ("SynthOsc/WaveOsc/2048x8");
BENCHMARK (BM_SampleOsc)->Name ("SynthOsc/SampleOsc/speed1.5_looped");
// DenseRange includes both ends, so types 0 to 4 give five runs, each with its type appended to
// the name.
BENCHMARK (BM_ChambFilter)->Name ("SynthFilter/ChambFilter/type")->DenseRange (0, 4);
BENCHMARK (BM_ChambFilterLimited)->Name ("SynthFilter/ChambFilterCmp/type")->DenseRange (0, 4);
BENCHMARK (BM_MoogFilter)->Name ("SynthFilter/MoogFilter");
BENCHMARK (BM_Lowpass1)->Name ("SynthFilter/Lowpass1");
BENCHMARK (BM_Highpass1)->Name ("SynthFilter/Highpass1");
BENCHMARK (BM_Hilbert)->Name ("SynthFilter/Hilbert");

} // namespace
} // namespace QRVSynthUnitsBench
