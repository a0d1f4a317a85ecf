#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace QRVPluginRuntimeHostTest
{
namespace
{

// What JUCE's plug-in runtime, as the plug-in compiles it, costs a host's process beside the
// instances: its message thread sleeps until there is work, and loading the plug-in's library
// does not load libGL, the X libraries or libcurl (an editor with OpenGL on loads libGL when it
// needs it, the first request libcurl).

namespace
{
    /** How often the threads of this process other than the calling one have left the processor
        by themselves so far: once each time one that woke up waits again. Those that others took
        from them count not: they grow with whatever else the machine runs, not with wake-ups. */
    long long wakeUpsOfOtherThreads()
    {
        const auto self = juce::String ((int) gettid());
        long long total = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                 juce::File::findDirectories))
        {
            if (entry.getFile().getFileName() == self)
                continue;
            for (const auto& line : juce::StringArray::fromLines (entry.getFile().getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }
        return total;
    }

    /** The libraries the loader brings in with the library at `path`, as ldd lists them. */
    juce::String librariesLoadedWith (const juce::String& path)
    {
        juce::ChildProcess ldd;
        if (! ldd.start (juce::StringArray { "ldd", path }))
            return {};
        return ldd.readAllProcessOutput();
    }
}

TEST (PluginRuntime, TheMessageThreadSleepsWhileNothingIsPostedAndStillServesTheNextInstance)
{
    const QRVTemporaryDataHome dataHome;

    // One LV2 instance built and freed: the plug-in keeps its runtime, and nothing of the
    // instance's is left to post to the message thread.
    {
        auto plugin = qrvCreateHostedPlugin (qrvLv2Format(), 48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 256);
    }
    qrvRunMessageLoopFor (300);

    // JUCE's own loop slept a millisecond at a time, so the plug-in's message thread ran about a
    // thousand times a second; sleeping until a message or an event comes, it wakes a few times
    // (its descriptor refresh). The pools and timer threads sleep as well: about 850 wake-ups of
    // the process in a second with the polling loop, about 45 without. Other work on the machine
    // (the suite's other tests among it) can wake the message thread now and then: the quietest
    // of up to five seconds counts, which a loop that polls never has.
    long long quietest = std::numeric_limits<long long>::max();
    for (int second = 0; second < 5 && quietest >= 200; ++second)
    {
        const auto before = wakeUpsOfOtherThreads();
        juce::Thread::sleep (1000);
        quietest = std::min (quietest, wakeUpsOfOtherThreads() - before);
    }
    EXPECT_LT (quietest, 200) << "threads keep waking up while nothing happens";

    // A later instance still gets what it hands the message thread: its teardown holds it, and
    // its state is saved there and restored under its lock.
    auto plugin = qrvCreateHostedPlugin (qrvLv2Format(), 48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin.reset();
}

TEST (PluginRuntime, LoadingTheLibraryLoadsNeitherLibGLNorTheXLibrariesNorLibcurl)
{
    const juce::String lv2Library = juce::File (TIRAVO_LV2_BUNDLE).getChildFile ("libTiravo.so").getFullPathName();
    const juce::String vst3Library = juce::File (TIRAVO_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Tiravo.so").getFullPathName();

    for (const auto& library : { lv2Library, vst3Library })
    {
        SCOPED_TRACE (library);
        const auto loaded = librariesLoadedWith (library);
        ASSERT_TRUE (loaded.contains ("libc.so")) << "ldd did not list the library's needs:\n" << loaded;
        for (const char* absent : { "libGL.so", "libGLX", "libGLdispatch", "libX11.so", "libxcb.so", "libcurl.so", "libssl.so" })
            EXPECT_FALSE (loaded.contains (absent)) << absent << " is loaded with the library:\n" << loaded;
    }
}

} // namespace
} // namespace QRVPluginRuntimeHostTest
