#include "dsplib/sigdsp/synth/ChambFilter.h"
#include "dsplib/sigdsp/synth/FMOsc.h"
#include "dsplib/sigdsp/synth/MoogFilter.h"
#include "dsplib/sigdsp/synth/SampleOsc.h"
#include "dsplib/sigdsp/synth/VAOsc.h"

#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace SynthSharedTablesTest
{
namespace
{

using namespace sigdsp;

namespace
{
constexpr float fs = 48000.0f;

/** One pass of every unit type with a shared table: create, read the table through Update, check
    a value that only an intact table gives, destroy. Returns false on a wrong value. */
bool exerciseSharedTables (int seed)
{
    const std::vector<int> pm (64, 0);
    std::vector<float> out (64);

    // The first carrier sample after a settled start reads the cosine table at phase 0.
    auto fm = std::make_unique<FMOsc> (1000.0f, 1000.0f, fs);
    fm->UpdateCar (out.data(), 2, 1.0f, 0.0f, 1.0f, 0.0f, pm.data(), false);
    const bool fmOk = std::fabs (out[1] - 16383.0f * 6.1020255e-5f) < 1e-6f;

    // A settled saw at a low frequency stays within its range.
    auto va = std::make_unique<VAOsc> (50.0f, 50.0f, fs);
    va->Update (out.data(), 64, 1.0f / 64, 0.0f, 0.5f, pm.data());
    bool vaOk = true;
    for (float v : out)
        vaOk = vaOk && std::fabs (v) < 1.5f;

    // A constant plays back as itself (the kernel's phase sums to about 1).
    auto sampler = std::make_unique<SampleOsc>();
    std::vector<float> data (256 + 16, 0.5f);
    SampleOsc::PreComp (data.data(), 256, 256, fs);
    sampler->Update (out.data(), data.data(), 64, 0.0f, 1.0f + float (seed % 3) * 0.25f, 256, 16, 256.0f);
    const bool samplerOk = std::fabs (out[40] - 0.5f) < 0.01f;

    // Silence through the filters gives only their noise: far below audibility.
    auto chamb = std::make_unique<ChambFilter> (fs, 100.0f);
    auto moog = std::make_unique<MoogFilter> (fs, 100.0f);
    std::fill (out.begin(), out.end(), 0.0f);
    chamb->Update (out.data(), 64, 1.0f / 64, 0.5f, 0.5f);
    moog->Update (out.data(), 64, 1.0f / 64, 0.5f, 0.5f);
    bool filtersOk = true;
    for (float v : out)
        filtersOk = filtersOk && std::fabs (v) < 1e-12f;

    // Destroyed in an order that varies from pass to pass.
    if (seed % 2 == 0)
    {
        fm.reset();
        moog.reset();
    }
    sampler.reset();
    chamb.reset();
    return fmOk && vaOk && samplerOk && filtersOk;
}
} // namespace

// CTest name: framework.SynthSharedTables.SurviveCreationAndDestructionFromEightThreads (run it in a
// -DTIRAVO_TSAN=ON build to check the locking).
TEST (SynthSharedTables, SurviveCreationAndDestructionFromEightThreads)
{
    constexpr int threads = 8, passes = 300;
    std::atomic<int> failures { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t] {
            while (! go.load())
                std::this_thread::yield();
            for (int p = 0; p < passes; ++p)
                if (! exerciseSharedTables (t * passes + p))
                    ++failures;
        });
    go = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ (failures.load(), 0);
    // And once more alone, after every table was freed.
    EXPECT_TRUE (exerciseSharedTables (1));
}

TEST (SynthSharedTables, LastInstanceFreesTheTableAndTheNextBuildsItWithNewNoise)
{
    // The noise table is drawn afresh for each lifetime of the type: the same filter on silence
    // sounds different in a second lifetime, and the same within one (two instances made at the
    // same count read from the same offset).
    const auto silenceThrough = [] (ChambFilter& filter) {
        std::vector<float> x (256, 0.0f);
        filter.Update (x.data(), 256, 1.0f / 256, 0.5f, 0.5f);
        return x;
    };
    std::vector<float> first, again, second;
    {
        ChambFilter filter (fs, 100.0f);
        first = silenceThrough (filter);
    }
    {
        ChambFilter filter (fs, 100.0f);
        second = silenceThrough (filter);
    }
    EXPECT_NE (first, second);
    {
        ChambFilter keeper (fs, 100.0f);
        std::vector<float> a, b;
        {
            ChambFilter filter (fs, 100.0f);
            a = silenceThrough (filter);
        }
        {
            ChambFilter filter (fs, 100.0f);
            b = silenceThrough (filter);
        }
        EXPECT_EQ (a, b);
    }
}

} // namespace
} // namespace SynthSharedTablesTest
