#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "dsplib/sigdsp/FftCore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace QRVSigDspFftBench
{
namespace
{

// The FFT core beside FFTW in the same process. Each benchmark times our transform in the
// benchmark loop and FFTW's (planned with FFTW_MEASURE before any timing) in a calibrated loop of
// its own just before, and reports FFTW's time per call and the ratio "ours/fftw" (below 1: ours is
// faster). Every call first restores the input from a copy, the same copy for both, so that
// repeated unscaled transforms never overflow.
namespace
{
using Clock = std::chrono::steady_clock;

template <typename T>
struct Fftw;

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    static float* allocate (int count) { return static_cast<float*> (fftwf_malloc (sizeof (float) * size_t (count))); }
    static void release (float* p) { fftwf_free (p); }
    static Plan complexPlan (int points, float* a)
    {
        auto* z = reinterpret_cast<fftwf_complex*> (a);
        return fftwf_plan_dft_1d (points, z, z, FFTW_FORWARD, FFTW_MEASURE);
    }
    static Plan realPlan (int n, float* a)
    {
        return fftwf_plan_dft_r2c_1d (n, a, reinterpret_cast<fftwf_complex*> (a), FFTW_MEASURE);
    }
    static Plan dctPlan (int n, float* a) { return fftwf_plan_r2r_1d (n, a, a, FFTW_REDFT10, FFTW_MEASURE); }
    static void execute (Plan plan) { fftwf_execute (plan); }
    static void destroy (Plan plan) { fftwf_destroy_plan (plan); }
};

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    static double* allocate (int count) { return static_cast<double*> (fftw_malloc (sizeof (double) * size_t (count))); }
    static void release (double* p) { fftw_free (p); }
    static Plan complexPlan (int points, double* a)
    {
        auto* z = reinterpret_cast<fftw_complex*> (a);
        return fftw_plan_dft_1d (points, z, z, FFTW_FORWARD, FFTW_MEASURE);
    }
    static Plan realPlan (int n, double* a)
    {
        return fftw_plan_dft_r2c_1d (n, a, reinterpret_cast<fftw_complex*> (a), FFTW_MEASURE);
    }
    static Plan dctPlan (int n, double* a) { return fftw_plan_r2r_1d (n, a, a, FFTW_REDFT10, FFTW_MEASURE); }
    static void execute (Plan plan) { fftw_execute (plan); }
    static void destroy (Plan plan) { fftw_destroy_plan (plan); }
};

enum class Kind
{
    complexDft, // fft_cplx (2N, -1) against FFTW's forward complex DFT of N points
    realDft,    // fft_real (n, +1) against FFTW's r2c of n values (in place, padded to n + 2)
    dct,        // fft_dct (n, -1), the DCT-II, against FFTW's REDFT10
};

/** Nanoseconds per call of fn, from a loop that runs for at least a quarter of a second. */
template <typename Fn>
double nanosecondsPerCall (Fn&& fn)
{
    for (int i = 0; i < 8; ++i)
        fn();
    long long calls = 16;
    for (;;)
    {
        const auto start = Clock::now();
        for (long long i = 0; i < calls; ++i)
            fn();
        const double elapsed = std::chrono::duration<double, std::nano> (Clock::now() - start).count();
        if (elapsed >= 2.5e8)
            return elapsed / double (calls);
        calls *= 2;
    }
}

template <typename T, Kind kind>
void BM_SigDspVersusFftw (benchmark::State& state)
{
    const int size = int (state.range (0)); // points (complex) or values (real, DCT)
    const int values = kind == Kind::complexDft ? 2 * size : size;
    const int capacity = kind == Kind::realDft ? size + 2 : values;

    std::vector<T> input (static_cast<size_t> (values));
    std::mt19937 generator (1234);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    for (auto& v : input)
        v = T (uniform (generator));

    // Plans are measured before the input is written: FFTW_MEASURE overwrites the array.
    T* peer = Fftw<T>::allocate (capacity);
    const auto plan = kind == Kind::complexDft ? Fftw<T>::complexPlan (size, peer)
                    : kind == Kind::realDft    ? Fftw<T>::realPlan (size, peer)
                                               : Fftw<T>::dctPlan (size, peer);
    const double peerNs = nanosecondsPerCall ([&]
    {
        std::memcpy (peer, input.data(), sizeof (T) * size_t (values));
        Fftw<T>::execute (plan);
        benchmark::ClobberMemory();
    });

    std::vector<T> ours (static_cast<size_t> (values));
    const auto runOurs = [&]
    {
        std::memcpy (ours.data(), input.data(), sizeof (T) * size_t (values));
        if constexpr (kind == Kind::complexDft)
            sigdsp::fft_cplx (values, -1, ours.data());
        else if constexpr (kind == Kind::realDft)
            sigdsp::fft_real (values, 1, ours.data());
        else
            sigdsp::fft_dct (values, -1, ours.data());
        benchmark::DoNotOptimize (ours.data());
        benchmark::ClobberMemory();
    };

    long long calls = 0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        runOurs();
        ++calls;
    }
    const double oursNs = std::chrono::duration<double, std::nano> (Clock::now() - start).count() / double (std::max (calls, 1LL));

    Fftw<T>::destroy (plan);
    Fftw<T>::release (peer);

    state.counters["fftw_ns"] = peerNs;
    state.counters["ours/fftw"] = oursNs / peerNs;
    state.SetItemsProcessed (state.iterations() * size);
}
} // namespace

BENCHMARK_TEMPLATE (BM_SigDspVersusFftw, float, Kind::complexDft)->Name ("fft_cplx<float>")->RangeMultiplier (2)->Range (64, 65536);
BENCHMARK_TEMPLATE (BM_SigDspVersusFftw, double, Kind::complexDft)->Name ("fft_cplx<double>")->RangeMultiplier (2)->Range (64, 65536);
BENCHMARK_TEMPLATE (BM_SigDspVersusFftw, float, Kind::realDft)->Name ("fft_real<float>")->RangeMultiplier (2)->Range (64, 65536);
BENCHMARK_TEMPLATE (BM_SigDspVersusFftw, double, Kind::realDft)->Name ("fft_real<double>")->RangeMultiplier (2)->Range (64, 65536);
BENCHMARK_TEMPLATE (BM_SigDspVersusFftw, float, Kind::dct)->Name ("fft_dct<float>")->RangeMultiplier (2)->Range (64, 65536);
BENCHMARK_TEMPLATE (BM_SigDspVersusFftw, double, Kind::dct)->Name ("fft_dct<double>")->RangeMultiplier (2)->Range (64, 65536);

} // namespace
} // namespace QRVSigDspFftBench
