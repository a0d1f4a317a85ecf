#include <benchmark/benchmark.h>

#include "engine/dsp/filters/QRVTiravo.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace QRVTiravoPlacementBench
{
namespace
{

// What Morph moving costs the bank per block before any sample runs: setParameters placing every
// filter on its path and handing it glide targets, for 1, 8 and 16 stereo peaks whose two points
// are joined by a strongly bent segment (as the instance benchmark's paths are), at 96 kHz. No
// samples run in between (a block costs several times a placement and would hide it): every glide
// stays where the first placement left it, which changes nothing in the work of placing.
// With "cold" set, an untimed walk through 4 MB before each placement leaves the bank's data out
// of the caches, as a block of a whole instance (and of the other plug-ins) does; the time is then
// taken around the placement alone (manual time).

namespace
{
    constexpr float sampleRate = 96000.0f;
    constexpr int blockSize = 64;

    std::vector<QRVTiravo_DSPPath> makePaths (int count)
    {
        std::vector<QRVTiravo_DSPPath> paths;

        for (int i = 0; i < count; ++i)
        {
            const float x = 0.1f + 0.7f * (float) i / (float) std::max (count - 1, 1);
            QRVTiravo_DSPPath path;
            path.filterType = 4;
            path.routing = QRVTiravo_DSPPath::stereoRouting;
            path.q = 1.4f;
            path.points.add ({ x, i % 2 == 0 ? 0.35f : 0.65f, 0.0f, 0.0f });
            path.points.add ({ x + 0.1f, i % 2 == 0 ? 0.65f : 0.35f, 0.0f, 0.0f });
            paths.push_back (path);
        }

        return paths;
    }

    void BM_QRVTiravoPlacement (benchmark::State& state)
    {
        const int numPaths = static_cast<int> (state.range (0));
        const bool cold = state.range (1) != 0;
        std::vector<int> flush (cold ? (size_t) (4 << 20) / sizeof (int) : 0, 1);

        QRVTiravo bank;
        bank.prepareToPlay (sampleRate, (float) blockSize);
        bank.exchangePaths (bank.preparePaths (makePaths (numPaths)));
        bank.setParameters (QRVTiravo::Scale18dB, 0.2f, 0.0f, 0.0f, 1.0f, 0.0f, false, false, -1, true);

        int64_t block = 0;

        for (auto _ : state)
        {
            const float morph = 0.2f + 0.6f * (float) std::abs ((block % 32) - 16) / 16.0f;
            ++block;

            for (size_t i = 0; i < flush.size(); i += 16)
                flush[i] += (int) block;
            benchmark::ClobberMemory();

            const auto start = std::chrono::steady_clock::now();
            bank.setParameters (QRVTiravo::Scale18dB, morph, 0.0f, 0.0f, 1.0f, 0.0f, false, false, -1, false);
            benchmark::ClobberMemory();
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
    }
}

BENCHMARK (BM_QRVTiravoPlacement)
    ->ArgNames ({ "paths", "cold" })
    ->ArgsProduct ({ { 1, 8, 16 }, { 0 } })
    ->UseManualTime();

// The walk through the caches takes a hundred times the placement: a fixed count of placements
// keeps the run short.
BENCHMARK (BM_QRVTiravoPlacement)
    ->ArgNames ({ "paths", "cold" })
    ->ArgsProduct ({ { 1, 8, 16 }, { 1 } })
    ->Iterations (5000)
    ->UseManualTime();

} // namespace
} // namespace QRVTiravoPlacementBench
