#include "definitions/QRVBackendDefines.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <string>
#include <unistd.h>

int qrvRunFirstInstanceChild();

int main (int argc, char** argv)
{
    // A child of the start-up benchmark: one first instance in this fresh process, in the data
    // home the parent chose, and nothing else.
    if (std::getenv ("TIRAVO_BENCH_FIRST_INSTANCE") != nullptr)
        return qrvRunFirstInstanceChild();

    // Benchmarks never reach the maker's backend: the requests of every instance go to a loopback
    // port where nothing listens, and fail at once.
    setenv (QRVBackendDefines::HOST_OVERRIDE_VARIABLE, "http://127.0.0.1:9", 1);

    // Instances keep their settings, log and presets below the data home: a fresh folder per run
    // leaves the user's own alone and starts every run from the same disk state.
    std::string root = std::string (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "/tmp") + "/tiravo-bench-XXXXXX";
    if (mkdtemp (root.data()) == nullptr)
    {
        std::perror ("cannot create a temporary data home");
        return 1;
    }
    const std::string dataHome = root + "/data";
    setenv ("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv ("HOME", root.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    juce::File (root).deleteRecursively();
    return result;
}
