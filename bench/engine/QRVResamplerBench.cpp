// The offline resampler against libsoxr at its very-high-quality setting, in the same binary:
// one-shot throughput of a 10 s mono signal for three rate pairs, with both converters' stop-band
// rejection measured in double precision on the same tones; and the cost of designing a low-pass
// with a cold and a warm filter cache.
//
// Counters: ours_Msps and soxr_Msps (input samples per second, millions), speed_ratio (ours over
// soxr: above 1, ours is faster), ours_stop_dB and soxr_stop_dB (how far below a full-scale tone
// the worst image, alias or other spur lies).

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/dsp/resampling/FIRFilterCache.h"
#include "engine/dsp/resampling/Resampler24.h"

namespace QRVResamplerBench
{
namespace
{

namespace
{
    constexpr double kPi = 3.141592653589793238462643383279502884;
    constexpr double kSignalSeconds = 10.0;

    //==========================================================================
    /** Converts a whole signal with libsoxr's one-shot call at its very-high-quality recipe. */
    template <typename Sample>
    bool soxrOneshot (double src, double dst, const std::vector<Sample>& in, std::vector<Sample>& out)
    {
        constexpr auto type = sizeof (Sample) == sizeof (double) ? SOXR_FLOAT64_I : SOXR_FLOAT32_I;
        const soxr_io_spec_t io = soxr_io_spec (type, type);
        const soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ, 0);
        size_t done = 0;

        const soxr_error_t error = soxr_oneshot (src, dst, 1, in.data(), in.size(), nullptr, out.data(), out.size(),
                                                 &done, &io, &quality, nullptr);
        return error == nullptr && done == out.size();
    }

    void oursOneshot (double src, double dst, const std::vector<float>& in, std::vector<float>& out)
    {
        // Blocks of a bounded length, as a long sample should be converted.
        resamp::Resampler24 resampler (src, dst, 16384);
        resampler.oneshot (in.data(), (int) in.size(), out.data(), (int) out.size());
    }

    std::vector<float> testSignal (double rate)
    {
        std::vector<float> signal ((size_t) (rate * kSignalSeconds));

        for (size_t n = 0; n < signal.size(); ++n)
            signal[n] = (float) (0.3 * std::sin (2.0 * kPi * 997.0 * (double) n / rate)
                                 + 0.2 * std::sin (2.0 * kPi * 15011.0 * (double) n / rate));

        return signal;
    }

    //==========================================================================
    /** The worst component other than the tone, in dB of the tone's input amplitude, on an exactly
        periodic stretch of the output (every image and alias lands on a bin). */
    double worstSpurDb (double src, double dst, double toneHz, const std::vector<double>& out, size_t start)
    {
        const auto grid = std::gcd (std::gcd ((long long) src, (long long) dst), (long long) toneHz);
        const int period = (int) (dst / (double) grid);
        const int length = period * std::max (1, 4096 / period);
        double worst = 0.0;

        for (int k = 0; k <= length / 2; ++k)
        {
            double re = 0.0, im = 0.0;

            for (int j = 0; j < length; ++j)
            {
                const double angle = 2.0 * kPi * (double) (((long long) k * j) % length) / length;
                re += out[start + (size_t) j] * std::cos (angle);
                im -= out[start + (size_t) j] * std::sin (angle);
            }

            const double hz = (double) k * dst / length;

            if (std::fabs (hz - toneHz) > 1e-6)
                worst = std::max (worst, std::hypot (re, im) * ((k == 0 || 2 * k == length) ? 1.0 : 2.0) / length);
        }

        return 20.0 * std::log10 (std::max (worst, 1e-300));
    }

    struct Rejection
    {
        double ours;
        double soxr;
    };

    /** Both converters' rejection, in double precision, of a tone near the top of the common pass
        band and, when downsampling, of a tone above the output's Nyquist frequency. */
    Rejection measureRejection (double src, double dst)
    {
        const double lowerNyquist = 0.5 * std::min (src, dst);
        std::vector<double> tones { 100.0 * std::floor (0.9 * lowerNyquist / 100.0) };

        if (dst < src)
            tones.push_back (100.0 * std::floor (0.5 * (lowerNyquist + 0.5 * src) / 100.0));

        Rejection worst { -1000.0, -1000.0 }; // the highest spur of each, dB
        const size_t settle = 30000;
        const size_t outLen = settle + 8192;
        const auto inLen = (size_t) std::ceil ((double) outLen * src / dst) + 4096;

        for (const double tone : tones)
        {
            std::vector<double> in (inLen);

            for (size_t n = 0; n < inLen; ++n)
                in[n] = std::sin (2.0 * kPi * (double) (((long long) tone * (long long) n) % (long long) src) / src);

            std::vector<double> ours (outLen), theirs (outLen);
            resamp::Resampler24 (src, dst, 16384).oneshot (in.data(), (int) in.size(), ours.data(), (int) ours.size());
            soxrOneshot (src, dst, in, theirs);

            worst.ours = std::max (worst.ours, worstSpurDb (src, dst, tone, ours, settle));
            worst.soxr = std::max (worst.soxr, worstSpurDb (src, dst, tone, theirs, settle));
        }

        // Reported as positive figures: how far below the tone the worst spur lies.
        return { -worst.ours, -worst.soxr };
    }

    //==========================================================================
    void BM_OneshotVersusSoxrVHQ (benchmark::State& state)
    {
        const double src = (double) state.range (0);
        const double dst = (double) state.range (1);
        const std::vector<float> in = testSignal (src);
        std::vector<float> ours ((size_t) std::ceil ((double) in.size() * dst / src));
        std::vector<float> theirs (ours.size());

        double oursSeconds = 0.0, soxrSeconds = 0.0;

        for (auto _ : state)
        {
            const auto t0 = std::chrono::steady_clock::now();
            oursOneshot (src, dst, in, ours);
            const auto t1 = std::chrono::steady_clock::now();

            if (! soxrOneshot (src, dst, in, theirs))
                state.SkipWithError ("soxr_oneshot failed");

            const auto t2 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize (ours.data());
            benchmark::DoNotOptimize (theirs.data());

            const double ourTime = std::chrono::duration<double> (t1 - t0).count();
            oursSeconds += ourTime;
            soxrSeconds += std::chrono::duration<double> (t2 - t1).count();
            state.SetIterationTime (ourTime);
        }

        const double samples = (double) in.size() * (double) state.iterations();
        const Rejection rejection = measureRejection (src, dst);

        state.SetItemsProcessed ((int64_t) samples);
        state.counters["ours_Msps"] = samples / oursSeconds * 1e-6;
        state.counters["soxr_Msps"] = samples / soxrSeconds * 1e-6;
        state.counters["speed_ratio"] = soxrSeconds / oursSeconds;
        state.counters["ours_stop_dB"] = rejection.ours;
        state.counters["soxr_stop_dB"] = rejection.soxr;
    }

    BENCHMARK (BM_OneshotVersusSoxrVHQ)
        ->Args ({ 44100, 48000 })
        ->Args ({ 48000, 44100 })
        ->Args ({ 44100, 96000 })
        ->UseManualTime()
        ->Unit (benchmark::kMillisecond);

    //==========================================================================
    /** A filter of the size the 44.1 to 48 kHz plan designs (1417 taps, 4096-point spectrum). A
        cold cache designs it for every request (each request differs in gain); a warm one finds it. */
    void BM_LowPassDesign (benchmark::State& state)
    {
        const bool warm = state.range (0) != 0;
        double gain = 1.0;

        if (warm)
            resamp::FIRFilterCache::releaseLPFilter (resamp::FIRFilterCache::getLPFilter (0.5, 2.0, gain));

        for (auto _ : state)
        {
            if (! warm)
                gain += 1e-9;

            resamp::FIRFilter* filter = resamp::FIRFilterCache::getLPFilter (0.5, 2.0, gain);
            benchmark::DoNotOptimize (filter->getKernelBlock());
            resamp::FIRFilterCache::releaseLPFilter (filter);
        }

        state.SetLabel (warm ? "warm cache" : "cold cache");
    }

    BENCHMARK (BM_LowPassDesign)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
}

} // namespace
} // namespace QRVResamplerBench
