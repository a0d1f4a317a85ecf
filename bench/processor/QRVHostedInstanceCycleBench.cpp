#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>

namespace QRVHostedInstanceCycleBench
{
namespace
{

// What a host pays for one more instance of the built LV2 plug-in, loaded through JUCE's LV2
// hosting (lilv) as a host loads it: create, prepare (JUCE's LV2 hosting builds the plug-in
// anew there), the first block of 256 stereo samples, release, and destruction with the
// teardown of whatever threads the instance started. One instance is created and freed before
// the timing, so every measured one is a later instance of the process (library and JUCE
// runtime loaded, folders and settings files in place). Beside it, the same cycle of LSP
// Parametric Equalizer x16 Stereo, the peer, when the package lsp-plugins-lv2 is there.
// Counters: "cycle_ms" per cycle, and what its steps take of it ("create_ms", "prepare_ms",
// "block_ms", "release_ms", "free_ms"); "threads_left" the threads the process has after the last
// cycle, the message queue run, beyond those it had before the first; "rss_growth_kib" per cycle
// (resident size after the last cycle against after the first, over all iterations; the
// "cycles:1000" run gives the growth over a thousand). JUCE's LV2 hosting builds the plug-in twice
// per cycle: at creation, and anew at prepare, with a state saved from the first and restored into
// the second through lilv; it also starts a worker thread with every instance and joins it when
// the instance goes. Of a cycle, the plug-in's own share is two constructions and destructions
// (each destruction holds the plug-in's message thread), one save (on that thread) and one
// restore (under its lock); a host that builds once (lilv alone) pays one of each.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const juce::String lspUri { "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo" };

    int countThreads()
    {
        int count = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                 juce::File::findDirectories))
        {
            juce::ignoreUnused (entry);
            ++count;
        }
        return count;
    }

    double residentKiB()
    {
        std::ifstream statm ("/proc/self/statm");
        long sizePages = 0, residentPages = 0;
        statm >> sizePages >> residentPages;
        return (double) residentPages * (double) sysconf (_SC_PAGESIZE) / 1024.0;
    }

    std::unique_ptr<juce::PluginDescription> findPlugin (juce::LV2PluginFormat& lv2, const juce::String& uri,
                                                         const juce::String& bundleFolder)
    {
        lv2.searchPathsForPlugins (juce::FileSearchPath (bundleFolder), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        lv2.findAllTypesForFile (found, uri);
        return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found.getFirst());
    }

    /** Seconds spent in each step of the cycles: creation, prepare, the block, release, free. */
    struct CycleSteps
    {
        static constexpr int count = 5;
        double seconds[count] {};

        double total() const noexcept { return std::accumulate (std::begin (seconds), std::end (seconds), 0.0); }
    };

    /** One host cycle; false when the instance could not be created. */
    bool runCycle (juce::LV2PluginFormat& lv2, const juce::PluginDescription& description, juce::AudioBuffer<float>& buffer,
                   CycleSteps* steps = nullptr)
    {
        auto last = std::chrono::steady_clock::now();
        auto stepEnds = [&] (int step)
        {
            const auto now = std::chrono::steady_clock::now();
            if (steps != nullptr)
                steps->seconds[step] += std::chrono::duration<double> (now - last).count();
            last = now;
        };

        juce::String error;
        auto instance = lv2.createInstanceFromDescription (description, sampleRate, blockSize, error);
        if (instance == nullptr)
            return false;
        stepEnds (0);

        instance->prepareToPlay (sampleRate, blockSize);
        stepEnds (1);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        stepEnds (2);
        instance->releaseResources();
        stepEnds (3);
        instance.reset();
        stepEnds (4);
        return true;
    }

    void runHostedCycles (benchmark::State& state, const juce::String& uri, const juce::String& bundleFolder)
    {
        // A host with a window has libX11 loaded. Without it, a plug-in library that needs it
        // (LSP's, through cairo) would load and unload it with every cycle, as JUCE's LV2 hosting
        // closes the library with its last instance.
        juce::DynamicLibrary hostsX11 ("libX11.so.6");

        juce::LV2PluginFormat lv2;
        const auto description = findPlugin (lv2, uri, bundleFolder);
        if (description == nullptr)
        {
            state.SkipWithError ("the plug-in is not installed");
            return;
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();

        // The first instance of the process is not measured here (its figures are the start-up
        // benchmark's).
        if (! runCycle (lv2, *description, buffer))
        {
            state.SkipWithError ("the plug-in could not be created");
            return;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const int threadsBefore = countThreads();
        double firstResident = 0.0;
        int64_t cycles = 0;
        CycleSteps steps;

        for (auto _ : state)
        {
            runCycle (lv2, *description, buffer, &steps);

            // What the instance left for the message thread is delivered outside the timing.
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            if (cycles++ == 0)
                firstResident = residentKiB();
            state.ResumeTiming();
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        const double millisecondsPerCycle = 1000.0 / (double) juce::jmax<int64_t> (1, cycles);
        state.counters["cycle_ms"] = steps.total() * millisecondsPerCycle;
        const char* stepNames[CycleSteps::count] { "create_ms", "prepare_ms", "block_ms", "release_ms", "free_ms" };
        for (int step = 0; step < CycleSteps::count; ++step)
            state.counters[stepNames[step]] = steps.seconds[step] * millisecondsPerCycle;
        state.counters["threads_left"] = (double) (countThreads() - threadsBefore);
        state.counters["rss_growth_kib"] = cycles > 1 ? (residentKiB() - firstResident) / (double) (cycles - 1) : 0.0;
    }

    void BM_QRVHostedInstanceCycle (benchmark::State& state)
    {
        runHostedCycles (state, TIRAVO_LV2_URI, juce::File (TIRAVO_LV2_BUNDLE).getParentDirectory().getFullPathName());
    }

    void BM_QRVHostedInstanceCycleLsp (benchmark::State& state)
    {
        runHostedCycles (state, lspUri, "/usr/lib/lv2");
    }
}

BENCHMARK (BM_QRVHostedInstanceCycle)->Unit (benchmark::kMillisecond)->UseRealTime();
// The resident size over a thousand cycles.
BENCHMARK (BM_QRVHostedInstanceCycle)->Name ("BM_QRVHostedInstanceCycle/cycles:1000")->Iterations (1000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_QRVHostedInstanceCycleLsp)->Unit (benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace QRVHostedInstanceCycleBench
