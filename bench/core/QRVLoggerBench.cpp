#include <benchmark/benchmark.h>

#include "core/logging/QRVLogger.h"

#include <cstdlib>
#include <juce_core/juce_core.h>
#include <optional>

namespace QRVLoggerBench
{
namespace
{

// One log line through an instance logger configured at INFO: a TRACE line below the threshold
// (the filter alone) and an ERROR line above it (format, open, append, close under the file lock).
// The log file lives in a temporary data home made for each run.

namespace
{
    /** Points XDG_DATA_HOME at a temporary folder while it lives. */
    class ScopedDataHome
    {
    public:
        ScopedDataHome()
        {
            if (const char* old = std::getenv ("XDG_DATA_HOME"))
                mOldDataHome = old;
            mFolder.createDirectory();
            setenv ("XDG_DATA_HOME", mFolder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedDataHome()
        {
            if (mOldDataHome.has_value())
                setenv ("XDG_DATA_HOME", mOldDataHome->toRawUTF8(), 1);
            else
                unsetenv ("XDG_DATA_HOME");
            mFolder.deleteRecursively();
        }

    private:
        juce::File mFolder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tiravo-bench", "", false) };
        std::optional<juce::String> mOldDataHome;
    };

    void logOneLine (benchmark::State& state, QRVLogLevel level)
    {
        ScopedDataHome dataHome;
        QRVLogger logger (nullptr);
        logger.setLogLevel (QRVLogLevel::Info);
        const juce::String text ("Preset \"Warm Pad\" loaded in 12 ms from /home/user/.local/share/Varnel/Tiravo/Presets/Factory");

        for (auto _ : state)
            logger.writeToLog (text, level);

        state.SetItemsProcessed (state.iterations());
        state.counters["log bytes"] = (double) QRVLogger::getLogFile().getSize();
    }
}

static void BM_LogLineBelowThreshold (benchmark::State& state)
{
    logOneLine (state, QRVLogLevel::Trace);
}
BENCHMARK (BM_LogLineBelowThreshold);

static void BM_LogLineAboveThreshold (benchmark::State& state)
{
    logOneLine (state, QRVLogLevel::Error);
}
BENCHMARK (BM_LogLineAboveThreshold);

} // namespace
} // namespace QRVLoggerBench
