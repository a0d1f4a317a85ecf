#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "processor/TiravoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
// that this binary links as well (libX11 and those behind it) are in the process before the bundle
// loads: a host without them pays their loading on top. libGL and libcurl are linked by nothing
// (JUCE's OpenGL calls load libGL when an editor attaches a context, the first request libcurl and
// the two dozen libraries behind it), so neither this binary nor the bundle brings them in.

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

#ifdef TIRAVO_PLAIN_LV2_HOST
namespace
{
    // The first instance as a user's host meets it: the plain LV2 host (its own program, linked with
    // lilv alone) loads the bundle and creates, activates, runs, deactivates and frees twelve
    // instances one after another in a fresh process per iteration; the first pays for loading the
    // plug-in's library with the libraries it needs, and on a display for the X libraries and
    // connection of JUCE's runtime. The requests it starts load libcurl and the libraries behind it
    // on a pool thread (some 20 ms of one core), which its teardown does not wait for: pinned to one
    // core, that loading shares the core with the second instance when they overlap (up to a few ms
    // of it, by how busy the machine is); unpinned, it runs beside it. The ten instances after the
    // second meet only what every instance starts. "peer:0" is the built plug-in, "peer:1" LSP
    // Parametric Equalizer x16 Stereo. Counters in ms: "first", "second" and "later" (medians; later
    // over the ten of every run), "first_min" and "first_max". This process holds a
    // connection to the display meanwhile, as a desktop session does: an X server left without
    // clients resets itself, and the next process to connect would wait for that (some 40 ms on
    // Xvfb).
    void BM_QRVPlainHostFirstInstance (benchmark::State& state)
    {
        const bool peer = state.range (0) != 0;
        const juce::String bundle = peer ? "/usr/lib/lv2/lsp-plugins.lv2" : TIRAVO_LV2_BUNDLE;
        const juce::String uri = peer ? "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo" : TIRAVO_LV2_URI;
        juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay());

        const auto runHost = [&] (std::map<std::string, std::vector<double>>& times)
        {
            juce::ChildProcess host;
            if (! host.start (juce::StringArray { TIRAVO_PLAIN_LV2_HOST, bundle, uri }, juce::ChildProcess::wantStdOut))
                return false;
            const auto output = host.readAllProcessOutput();
            host.waitForProcessToFinish (10000);
            for (const auto& line : juce::StringArray::fromLines (output))
                if (line.contains ("="))
                    times[line.upToFirstOccurrenceOf ("=", false, false).toStdString()].push_back (
                        line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue());
            return times.count ("second") != 0;
        };

        // Once untimed: the plug-in's folders and settings are made by the first instance ever.
        std::map<std::string, std::vector<double>> times;
        if (! runHost (times))
        {
            state.SkipWithError ("the plain host could not run the plug-in");
            return;
        }
        times.clear();

        for (auto _ : state)
            runHost (times);

        for (auto& [name, values] : times)
            std::sort (values.begin(), values.end());
        state.counters["first"] = times["first"][times["first"].size() / 2];
        state.counters["first_min"] = times["first"].front();
        state.counters["first_max"] = times["first"].back();
        state.counters["second"] = times["second"][times["second"].size() / 2];
        state.counters["later"] = times["later"].empty() ? 0.0 : times["later"][times["later"].size() / 2];
    }
} // namespace

BENCHMARK (BM_QRVPlainHostFirstInstance)->ArgName ("peer")->Arg (0)->Arg (1)->Iterations (15)->Unit (benchmark::kMillisecond);
#endif

} // namespace QRVFirstInstanceBench

int qrvRunFirstInstanceChild();

int qrvRunFirstInstanceChild()
{
    return QRVFirstInstanceBench::runChild();
}
