#include <benchmark/benchmark.h>

#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <random>
#include <vector>

namespace QRVAnalyserBench
{
namespace
{

// The analyser thread's work for one second of audio: every window that one second of stereo
// noise completes (one per 28.44 ms of input at every rate: windowing, two transforms, peak hold,
// levels and the published path), run on the benchmark's thread through processPendingWindows
// as the thread runs it. Audio arrives in blocks of 512, as the node feeds it.
//   Time               analysis time per second of audio (the FIFO writes included, a few us)
//   windows            windows analysed per second of audio
//   us_per_window      analysis time of one window
//   load_percent       share of one core that one analyser takes while the editor shows spectra

namespace
{
void BM_AnalyserThreadPerSecondOfAudio (benchmark::State& state)
{
    const double sampleRate = static_cast<double> (state.range (0));
    const int blockSize = 512;

    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.setDbRange (-96.0f, 6.0f);
    analyzer.prepareToPlay (sampleRate);
    analyzer.setHzRange (10.0f, 22000.0f, 3.0f);
    {
        // The editor's graph area; the view stops asking at once so that no thread runs.
        juce::Component view;
        analyzer.setProcessActive (&view, { 0, 0, 746, 300 }, true);
        analyzer.setProcessActive (&view, { 0, 0, 746, 300 }, false);
    }

    const int numSamples = static_cast<int> (sampleRate);
    std::vector<float> left (static_cast<size_t> (numSamples)), right (left.size());
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = uniform (random);
        right[i] = uniform (random);
    }

    int windows = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        windows = 0;
        for (int first = 0; first < numSamples; first += blockSize)
        {
            const int count = std::min (blockSize, numSamples - first);
            analyzer.getFIFO().processBlock (left.data() + first, right.data() + first, count);
            windows += analyzer.processPendingWindows();
        }
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    const double secondsPerIteration = seconds / static_cast<double> (state.iterations());
    state.counters["windows"] = windows;
    state.counters["us_per_window"] = 1.0e6 * secondsPerIteration / windows;
    state.counters["load_percent"] = 100.0 * secondsPerIteration;
}
} // namespace

BENCHMARK (BM_AnalyserThreadPerSecondOfAudio)->Arg (44100)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace QRVAnalyserBench
