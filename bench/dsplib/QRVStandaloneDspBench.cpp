#include <benchmark/benchmark.h>

#include "dsplib/blep/BlepOscillator.h"
#include "dsplib/halfband/PolyphaseDesigner.h"
#include "dsplib/platereverb/PlateReverb.h"

#include <chrono>
#include <string>
#include <vector>

namespace QRVStandaloneDspBench
{
namespace
{

// The three stand-alone units: ns per sample of each band-limited oscillator waveform and of the
// plate reverb at 48 kHz, and ns per half-band design at 100 dB. The oscillator and the reverb run
// blocks of 256 samples into a buffer, the way a caller would.
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 256;

/** Runs body once per benchmark iteration and reports ns per item (items per iteration). */
template <typename Body>
void timePerItem (benchmark::State& state, int itemsPerIteration, Body&& body)
{
    const auto start = Clock::now();
    for (auto _ : state)
        body();
    const double elapsedNs = std::chrono::duration<double, std::nano> (Clock::now() - start).count();
    const double items = double (state.iterations()) * itemsPerIteration;
    state.counters["ns_per_item"] = elapsedNs / items;
    state.SetItemsProcessed (state.iterations() * itemsPerIteration);
}

void BM_BlepOscillator (benchmark::State& state, BlepOscillator::Waveform waveform)
{
    BlepOscillator oscillator;
    oscillator.setSampleRate (48000.0);
    oscillator.setFrequency (1234.5);
    oscillator.setWaveform (waveform);
    oscillator.setPulseWidth (0.3);

    std::vector<double> block (blockSize);
    timePerItem (state, blockSize, [&]
    {
        for (auto& sample : block)
            sample = oscillator.getAndInc();
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    });
}

void BM_PlateReverb (benchmark::State& state)
{
    platereverb::PlateVerb* reverb = platereverb::PlateVerb_create (48000.0);
    if (reverb == nullptr)
    {
        state.SkipWithError ("the reverb could not be allocated");
        return;
    }

    // A steady input keeps the tank busy, as music would.
    std::vector<double> input (blockSize), left (blockSize), right (blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[std::size_t (i)] = (i % 37) / 37.0 - 0.5;

    timePerItem (state, blockSize, [&]
    {
        for (int i = 0; i < blockSize; ++i)
        {
            platereverb::PlateVerb_process (reverb, input[std::size_t (i)]);
            left[std::size_t (i)] = platereverb::PlateVerb_getLeft (reverb);
            right[std::size_t (i)] = platereverb::PlateVerb_getRight (reverb);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    });

    platereverb::PlateVerb_delete (reverb);
}

/** One design of 100 dB at the transition bandwidth range(0) / 1000. */
void BM_HalfBandDesign (benchmark::State& state)
{
    using Designer = halfband::PolyphaseDesigner;
    const double tbw = double (state.range (0)) / 1000.0;
    std::vector<double> coefs (std::size_t (Designer::compute_nbr_coefs_from_proto (100.0, tbw)));
    state.counters["coefficients"] = double (coefs.size());

    timePerItem (state, 1, [&]
    {
        benchmark::DoNotOptimize (Designer::compute_coefs (coefs.data(), 100.0, tbw));
        benchmark::ClobberMemory();
    });
}

const char* const waveformNames[] = { "sin", "cos", "tri", "sqr", "rect", "saw", "ramp",
                                      "tri2", "sqr2", "half", "full", "trip", "trap", "trap2" };

[[maybe_unused]] const bool oscillatorsRegistered = []
{
    for (int w = BlepOscillator::Sine; w <= BlepOscillator::Trapezoid2; ++w)
        benchmark::RegisterBenchmark ((std::string ("BlepOscillator/") + waveformNames[w]).c_str(),
                                      [w] (benchmark::State& state) { BM_BlepOscillator (state, BlepOscillator::Waveform (w)); });
    return true;
}();
} // namespace

BENCHMARK (BM_PlateReverb)->Name ("PlateReverb/48kHz");
BENCHMARK (BM_HalfBandDesign)->Name ("HalfBandDesign/100dB/tbw_permille")->Arg (10)->Arg (50)->Arg (100);

} // namespace
} // namespace QRVStandaloneDspBench
