#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"
#include "ui/support/QRVTestWindow.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <sys/resource.h>
#include <thread>

// What the open editor costs its message thread: the product's editor in a real window (run under
// xvfb-run), its message loop driven for a few wall seconds at the default frame rate, while
// another thread plays the instance in real time, as a host's audio thread would. Reported as
// "cpu%": the message thread's own CPU time (user and system) per wall second, in per cent of one
// core. Cases: nothing changing (no signal, three filters), three filters with signal, twelve
// filters with signal.

namespace juce
{
    // JUCE's own step of the message loop (juce_linux_Messaging.cpp): waits on the loop's file
    // descriptors until a message or an X event arrives, as a host's loop does.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace QRVEditorFrameCostBench
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int secondsPerRun = 4;

QRVTiravoNode& effectNodeOf (TiravoAudioProcessor& processor)
{
    return *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
}

/** A filter of two points, spread across the graph by its index. */
QRVTiravo_DSPPath spreadRecord (int index)
{
    QRVTiravo_DSPPath record;
    const auto x = 0.04f + 0.075f * (float) index;
    const auto y = 0.25f + 0.04f * (float) index;
    record.points.add ({ x, y, 0.0f, 0.0f });
    record.points.add ({ x + 0.05f, 1.0f - y, x + 0.025f, 0.5f - 0.02f * (float) index });
    record.filterType = 4 + index % 3;
    return record;
}

/** Runs the message loop for a time, blocking between messages as a host's loop does
    (MessageManager::runDispatchLoopUntil polls with 1 ms sleeps, a cost of its own). */
void runMessageLoopFor (int milliseconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** The calling thread's CPU time in seconds. */
double threadCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + 1.0e-6 * (double) t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Plays the instance block by block at the pace of real time: a pink-ish mix of tones, or
    silence (no block at all, as a stopped host) when there is no signal. */
class RealTimePlayer
{
public:
    RealTimePlayer (TiravoAudioProcessor& processor, bool withSignal) : mProcessor (processor), mWithSignal (withSignal)
    {
        if (mWithSignal)
            mThread = std::thread ([this] { _run(); });
    }

    ~RealTimePlayer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

private:
    void _run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        auto next = std::chrono::steady_clock::now();
        const auto blockTime = std::chrono::duration<double> ((double) blockSize / sampleRate);

        while (! mStop)
        {
            for (int i = 0; i < blockSize; ++i, phase += 1.0 / sampleRate)
            {
                const auto t = juce::MathConstants<double>::twoPi * phase;
                const auto value = (float) (0.2 * std::sin (110.0 * t) + 0.1 * std::sin (1030.0 * t) + 0.05 * std::sin (7300.0 * t));
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }
            mProcessor.processBlock (buffer, midi);

            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
            std::this_thread::sleep_until (next);
        }
    }

    TiravoAudioProcessor& mProcessor;
    const bool mWithSignal;
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

void runFrameCost (benchmark::State& state, int numFilters, bool withSignal)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    std::vector<QRVTiravo_DSPPath> records;
    for (int index = 0; index < numFilters; ++index)
        records.push_back (spreadRecord (index));
    effectNodeOf (processor).setDSPPaths (records, QRVTiravo::Scale18dB, -1);

    TiravoAudioProcessorEditor editor (processor);
    QRVTestWindow window (editor);

    double cpuPercent = 0.0;
    for (auto _ : state)
    {
        RealTimePlayer player (processor, withSignal);
        // Opening paints and the analysers fill their first windows: not measured.
        runMessageLoopFor (1000);

        const auto cpuBefore = threadCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        runMessageLoopFor (secondsPerRun * 1000);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
        cpuPercent = 100.0 * (threadCpuSeconds() - cpuBefore) / wall;
    }

    state.counters["cpu%"] = cpuPercent;
    state.counters["filters"] = numFilters;
}

void BM_EditorFrameCostNothingChanging (benchmark::State& state)   { runFrameCost (state, 3, false); }
void BM_EditorFrameCost3FiltersWithSignal (benchmark::State& state) { runFrameCost (state, 3, true); }
void BM_EditorFrameCost12FiltersWithSignal (benchmark::State& state) { runFrameCost (state, 12, true); }

BENCHMARK (BM_EditorFrameCostNothingChanging)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_EditorFrameCost3FiltersWithSignal)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_EditorFrameCost12FiltersWithSignal)->Iterations (1)->Unit (benchmark::kSecond);

} // namespace
} // namespace QRVEditorFrameCostBench
