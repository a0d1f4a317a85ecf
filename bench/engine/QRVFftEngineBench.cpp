#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "engine/dsp/analysis/QRVSimdFFT.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace QRVFftEngineBench
{
namespace
{

// Our FFT engine beside FFTW (single precision, FFTW_MEASURE plans made before timing), forward
// transforms of the same input, out of place. Each iteration times a batch of ours and then a
// batch of FFTW's, so that load from other processes falls on both alike; the counters keep the
// best batch of each:
//   tiravo_ns       our ordered transform (canonical output), the time the table reports
//   unordered_ns    our transform with the spectrum left in the internal order
//   fftw_ns         FFTW's r2c or c2c transform
//   ratio           tiravo_ns / fftw_ns (below 1: we are faster)

namespace
{
using Clock = std::chrono::steady_clock;

struct AlignedFloats
{
    explicit AlignedFloats (size_t size) : data (static_cast<float*> (simdfft_aligned_malloc (size * sizeof (float)))) {}
    ~AlignedFloats() { simdfft_aligned_free (data); }
    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;

    float* data;
};

void fillRandom (float* values, size_t count)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::generate (values, values + count, [&] { return uniform (random); });
}

template <typename Function>
double secondsForBatch (int batch, Function&& transform)
{
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i)
        transform();
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void compareWithFFTW (benchmark::State& state, int kind)
{
    const int size = int (state.range (0));
    const bool isReal = kind == SIMDFFT_REAL;
    const size_t numFloats = isReal ? size_t (size) : 2 * size_t (size);

    simdfft_setup* setup = simdfft_new_setup (size, kind);
    AlignedFloats input (numFloats), output (numFloats), work (numFloats);

    // FFTW overwrites its arrays while it measures, so the plan comes first.
    auto* fftwInput = static_cast<float*> (fftwf_malloc (numFloats * sizeof (float)));
    auto* fftwOutput = static_cast<float*> (fftwf_malloc ((numFloats + 2) * sizeof (float)));
    fftwf_plan plan = isReal ? fftwf_plan_dft_r2c_1d (size, fftwInput, reinterpret_cast<fftwf_complex*> (fftwOutput), FFTW_MEASURE)
                             : fftwf_plan_dft_1d (size, reinterpret_cast<fftwf_complex*> (fftwInput),
                                                  reinterpret_cast<fftwf_complex*> (fftwOutput), FFTW_FORWARD, FFTW_MEASURE);
    fillRandom (input.data, numFloats);
    std::copy (input.data, input.data + numFloats, fftwInput);

    const int batch = std::max (1, 65536 / size);
    double best = 1.0e9, bestUnordered = 1.0e9, bestFFTW = 1.0e9;

    for (auto _ : state)
    {
        const double ordered = secondsForBatch (batch, [&] {
            simdfft_transform_ordered (setup, input.data, output.data, work.data, SIMDFFT_FORWARD);
            benchmark::ClobberMemory();
        });
        const double unordered = secondsForBatch (batch, [&] {
            simdfft_transform (setup, input.data, output.data, work.data, SIMDFFT_FORWARD);
            benchmark::ClobberMemory();
        });
        const double fftw = secondsForBatch (batch, [&] {
            fftwf_execute (plan);
            benchmark::ClobberMemory();
        });

        best = std::min (best, ordered / batch);
        bestUnordered = std::min (bestUnordered, unordered / batch);
        bestFFTW = std::min (bestFFTW, fftw / batch);
        state.SetIterationTime (ordered / batch);
    }

    state.counters["tiravo_ns"] = best * 1.0e9;
    state.counters["unordered_ns"] = bestUnordered * 1.0e9;
    state.counters["fftw_ns"] = bestFFTW * 1.0e9;
    state.counters["ratio"] = best / bestFFTW;

    fftwf_destroy_plan (plan);
    fftwf_free (fftwInput);
    fftwf_free (fftwOutput);
    simdfft_destroy_setup (setup);
}

void BM_RealForwardVsFFTW (benchmark::State& state) { compareWithFFTW (state, SIMDFFT_REAL); }
void BM_ComplexForwardVsFFTW (benchmark::State& state) { compareWithFFTW (state, SIMDFFT_COMPLEX); }
} // namespace

// A fixed count of batches (about 64 k transformed points each): the reported time is one ordered
// transform, averaged, and the counters keep the best batches.
BENCHMARK (BM_RealForwardVsFFTW)->RangeMultiplier (2)->Range (256, 16384)->UseManualTime()->Iterations (2000);
BENCHMARK (BM_ComplexForwardVsFFTW)->RangeMultiplier (2)->Range (256, 16384)->UseManualTime()->Iterations (2000);

} // namespace
} // namespace QRVFftEngineBench
