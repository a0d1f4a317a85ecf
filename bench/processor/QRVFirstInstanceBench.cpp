#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "processor/TiravoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The first instance in a process, by phase. A fresh process per measurement: the benchmark runs
// its own binary again with TIRAVO_BENCH_FIRST_INSTANCE set, and that child starts the JUCE
// runtime, builds one instance (timing the parts of the manager container, the rest of the
// construction: processor base, graph and effect node), prepares it (the oversampler's filter
// design happens there, once per process), destroys it, builds and destroys a second one, and
// prints the times. Counters, in ms, medians of the runs: every phase ("health_check" is the
// request queued with the thread pool it starts, "base_graph_node_startup" the rest of the
// construction: processor base, graph, effect node, session start), "first_total" (construct,
// prepare, destroy; runtime start aside), "second_total". "fresh:1" starts every child with an empty data home (folders,
// settings and log are created); "fresh:0" with the one the first child left (a host's usual
// case). Then, in the same child, the built LV2 bundle through JUCE's LV2 hosting as a host
// loads it: "lv2_first_instance" (the library loaded and the first instance created, prepared,
// run for one block of 256 samples, released and deleted) and "lv2_second_instance". The libraries
// that this binary links as well (libcurl and the forty behind it, libX11) are in the process
// before the bundle loads: a host without them pays their loading on top (about 50 ms for libcurl
// on a loaded eight-core machine). libGL is linked by nothing (JUCE's OpenGL calls load it when an
// editor attaches a context), so neither this binary nor the bundle brings it in.

namespace QRVFirstInstanceBench
{
namespace
{
    using Clock = std::chrono::steady_clock;

    double _since (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    void BM_QRVFirstInstanceByPhase (benchmark::State& state)
    {
        const bool fresh = state.range (0) != 0;
        const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const auto dataHome = juce::File::createTempFile ("tiravo-first-instance");
        std::map<std::string, std::vector<double>> phases;

        for (auto _ : state)
        {
            // The processor in one child, the LV2 bundle in another: the bundle finds nothing of
            // the first (loaded libraries, a started runtime) in its process, as in a host.
            for (const char* part : { "processor", "lv2" })
            {
                if (fresh)
                    dataHome.deleteRecursively();
                dataHome.createDirectory();

                setenv ("TIRAVO_BENCH_FIRST_INSTANCE", part, 1);
                setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
                juce::ChildProcess child;
                const bool started = child.start (exe, juce::ChildProcess::wantStdOut);
                unsetenv ("TIRAVO_BENCH_FIRST_INSTANCE");

                if (! started)
                {
                    state.SkipWithError ("the child process did not start");
                    return;
                }

                const auto output = child.readAllProcessOutput();
                child.waitForProcessToFinish (10000);

                for (const auto& line : juce::StringArray::fromLines (output))
                {
                    const auto name = line.upToFirstOccurrenceOf ("=", false, false).trim();
                    if (name.isNotEmpty() && line.contains ("="))
                        phases[name.toStdString()].push_back (line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue());
                }
            }
        }

        dataHome.deleteRecursively();

        for (auto& [name, values] : phases)
        {
            std::sort (values.begin(), values.end());
            state.counters[name] = values[values.size() / 2];
        }
    }
} // namespace

/** The child's side: runs when TIRAVO_BENCH_FIRST_INSTANCE is set, in place of the benchmarks. */
int runLv2Child();

int runChild()
{
    if (juce::String (std::getenv ("TIRAVO_BENCH_FIRST_INSTANCE")) == "lv2")
        return runLv2Child();

    auto start = Clock::now();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const double runtime = _since (start);

    start = Clock::now();
    auto first = std::make_unique<TiravoAudioProcessor>();
    const double construction = _since (start);
    start = Clock::now();
    first->prepareToPlay (48000.0, 256);
    const double prepare = _since (start);

    const auto p = first->getConstructionPhases();
    const double containerMs = 1000.0 * (p.folders + p.settingsFiles + p.logAndIssues + p.threadsAndBus + p.graphManager
                                         + p.parameters + p.presets + p.modulationAndAnalytics + p.healthCheck);

    start = Clock::now();
    first.reset();
    const double destroy = _since (start);

    start = Clock::now();
    auto second = std::make_unique<TiravoAudioProcessor>();
    second->prepareToPlay (48000.0, 256);
    second.reset();
    const double secondTotal = _since (start);

    std::printf ("runtime=%f\n", runtime);
    std::printf ("folders=%f\nsettings_files=%f\nlog_and_issues=%f\nthreads_bus_requests=%f\n", 1000.0 * p.folders,
                 1000.0 * p.settingsFiles, 1000.0 * p.logAndIssues, 1000.0 * p.threadsAndBus);
    std::printf ("graph_manager=%f\nparameters=%f\npresets=%f\nmodulation_analytics=%f\nhealth_check=%f\n",
                 1000.0 * p.graphManager, 1000.0 * p.parameters, 1000.0 * p.presets, 1000.0 * p.modulationAndAnalytics,
                 1000.0 * p.healthCheck);
    std::printf ("base_graph_node_startup=%f\n", construction - containerMs);
    std::printf ("prepare=%f\ndestroy=%f\nfirst_total=%f\nsecond_total=%f\n", prepare, destroy, construction + prepare + destroy, secondTotal);
    std::fflush (stdout);
    return 0;
}

/** The LV2 child: the bundle loaded and its instances hosted, with nothing of the plug-in's code
    run in the process before. */
int runLv2Child()
{
    juce::ScopedJuceInitialiser_GUI hostRuntime;
    Clock::time_point start;
    juce::LV2PluginFormat lv2;
    lv2.searchPathsForPlugins (juce::FileSearchPath (juce::File (TIRAVO_LV2_BUNDLE).getParentDirectory().getFullPathName()), false, false);
    juce::OwnedArray<juce::PluginDescription> found;
    lv2.findAllTypesForFile (found, TIRAVO_LV2_URI);

    for (const char* name : { "lv2_first_instance", "lv2_second_instance" })
    {
        if (found.isEmpty())
            break;

        start = Clock::now();
        juce::String error;
        auto hosted = lv2.createInstanceFromDescription (*found.getFirst(), 48000.0, 256, error);
        if (hosted == nullptr)
            break;
        hosted->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        hosted->processBlock (buffer, midi);
        hosted->releaseResources();
        hosted.reset();
        std::printf ("%s=%f\n", name, _since (start));
    }

    std::fflush (stdout);
    return 0;
}

BENCHMARK (BM_QRVFirstInstanceByPhase)->ArgName ("fresh")->Arg (1)->Arg (0)->Iterations (7)->Unit (benchmark::kMillisecond);

} // namespace QRVFirstInstanceBench

int qrvRunFirstInstanceChild();

int qrvRunFirstInstanceChild()
{
    return QRVFirstInstanceBench::runChild();
}
