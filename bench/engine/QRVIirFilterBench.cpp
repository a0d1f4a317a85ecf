/*
 * Times a chain of peak filters against a plain biquad cascade on the same noise, one block of
 * each per benchmark iteration. Setup settles each filter at its own frequency and copies its
 * coefficients into the plain cascade, so both start from the same responses. In the moving case
 * only the filters under test get new targets, while the plain cascade keeps its first
 * coefficients; the ratio then also carries the cost of gliding. Filter state runs on from block
 * to block in both chains.
 */
#include <benchmark/benchmark.h>

#include "QRVBareBiquadCascade.h"

#include "engine/dsp/filters/QRVMultiFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace QRVIirFilterBench
{
namespace
{

// The equaliser filter on stereo audio at 88.2 kHz, in cascades of 1, 4, 8 and 16, with targets
// at rest and with targets that move every block (so coefficients are remade every sample), timed
// beside a bare cascade of the same number of transposed-direct-form-II double biquads with fixed
// coefficients. Counters: ns per stereo sample of each and their ratio (ours / bare).

namespace
{
    using Filter = QRVMultiFilter<QRVStages::single, QRVIIRFilter>;

    constexpr float sampleRate = 88200.0f;
    constexpr int blockSize = 256;

    // Geometric spacing keeps the longest cascade below the 44100 Hz Nyquist limit: index 0 gives
    // 60 Hz and index 15 about 15.8 kHz, or about 23.7 kHz when the moving case multiplies it by
    // 1.5.
    float restingFrequency (int index) { return 60.0f * std::pow (1.45f, (float) index); }

    void BM_QRVIirFilterCascade (benchmark::State& state)
    {
        const int numFilters = static_cast<int> (state.range (0));
        const bool moving = state.range (1) != 0;

        std::vector<std::unique_ptr<Filter>> filters;
        std::vector<QRVBareBiquad> bare ((size_t) numFilters);

        for (int i = 0; i < numFilters; ++i)
        {
            auto filter = std::make_unique<Filter>();
            filter->prepareToPlay (sampleRate, (float) blockSize);
            filter->getSmoothedValue (Filter::frequencyIndex).setCurrentAndTargetValue (restingFrequency (i));
            filter->getSmoothedValue (Filter::qIndex).setCurrentAndTargetValue (1.2f);
            filter->getSmoothedValue (Filter::gainIndex).setCurrentAndTargetValue (i % 2 == 0 ? 1.6f : 0.7f);
            filter->setMode (static_cast<int> (QRVFilterMode::peak));
            // Must follow the values and the mode set above and come before the coefficients are
            // read below, since the plain cascade keeps whatever is copied here for the whole run.
            filter->filterUpdateTick (true);

            const auto& c = filter->getLeftCoefficients();
            bare[(size_t) i] = QRVBareBiquad { c.getB0(), c.getB1(), c.getB2(), c.getA1(), c.getA2() };
            filters.push_back (std::move (filter));
        }

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        // Interleaved stereo: frame n has its left sample at 2n and its right at 2n + 1. The fixed
        // seed gives every run the same noise.
        std::vector<float> input ((size_t) blockSize * 2);
        for (auto& x : input)
            x = noise (random);

        std::vector<float> ours (input.size()), baseline (input.size());
        juce::ScopedNoDenormals noDenormals;

        double oursSeconds = 0.0, bareSeconds = 0.0;
        int64_t block = 0;

        for (auto _ : state)
        {
            // Moving targets: every block each filter heads somewhere else before its 511-sample
            // glide ends, as the bank's targets do while a macro parameter is being turned.
            if (moving)
            {
                for (int i = 0; i < numFilters; ++i)
                {
                    auto& filter = *filters[(size_t) i];
                    // Even and odd blocks alternate, so the target changes every time: filter 0
                    // heads for 90 Hz, then 45 Hz, then 90 Hz again. This runs before the clock is
                    // read, so setting targets is not in the measured time.
                    const float octave = (block % 2 == 0) ? 1.5f : 0.75f;
                    filter.getSmoothedValue (Filter::frequencyIndex).setTargetValue (restingFrequency (i) * octave);
                    filter.getSmoothedValue (Filter::gainIndex).setTargetValue (block % 2 == 0 ? 2.0f : 0.5f);
                    filter.setUpdateNeeded (true);
                }
            }
            ++block;

            const auto start = std::chrono::steady_clock::now();

            for (int n = 0; n < blockSize; ++n)
            {
                float left = input[(size_t) (2 * n)], right = input[(size_t) (2 * n + 1)];
                for (auto& filter : filters)
                    filter->processSample (left, right);
                ours[(size_t) (2 * n)] = left;
                ours[(size_t) (2 * n + 1)] = right;
            }

            // Makes the compiler treat the output as used and written before the next clock
            // reading, so the loop can't be dropped or moved past it.
            benchmark::DoNotOptimize (ours.data());
            benchmark::ClobberMemory();
            const auto middle = std::chrono::steady_clock::now();

            for (int n = 0; n < blockSize; ++n)
            {
                float left = input[(size_t) (2 * n)], right = input[(size_t) (2 * n + 1)];
                qrvProcessBareCascade (bare, left, right);
                baseline[(size_t) (2 * n)] = left;
                baseline[(size_t) (2 * n + 1)] = right;
            }

            benchmark::DoNotOptimize (baseline.data());
            benchmark::ClobberMemory();
            const auto end = std::chrono::steady_clock::now();

            const double oursBlock = std::chrono::duration<double> (middle - start).count();
            oursSeconds += oursBlock;
            bareSeconds += std::chrono::duration<double> (end - middle).count();
            // Only the tested filters' time is reported, so the plain cascade doesn't influence
            // how many iterations the library chooses; this relies on UseManualTime in the
            // registration.
            state.SetIterationTime (oursBlock);
        }

        // A left and right pair counts as one sample, here and in the items processed.
        const double stereoSamples = (double) state.iterations() * blockSize;
        state.counters["ns_per_stereo_sample"] = oursSeconds * 1.0e9 / stereoSamples;
        state.counters["bare_ns_per_stereo_sample"] = bareSeconds * 1.0e9 / stereoSamples;
        state.counters["ratio"] = bareSeconds > 0.0 ? oursSeconds / bareSeconds : 0.0;
        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (BM_QRVIirFilterCascade)
    ->ArgNames ({ "filters", "moving" })
    ->ArgsProduct ({ { 1, 4, 8, 16 }, { 0, 1 } })
    ->UseManualTime();

} // namespace
} // namespace QRVIirFilterBench
