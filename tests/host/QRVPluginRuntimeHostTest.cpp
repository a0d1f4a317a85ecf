#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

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

    /** Marks, when JUCE's runtime ends (it deletes every DeletedAtShutdown object), that it did. */
    class QRVRuntimeEndWitness : private juce::DeletedAtShutdown
    {
    public:
        explicit QRVRuntimeEndWitness (std::atomic<int>& ends) : mEnds (ends) {}
        ~QRVRuntimeEndWitness() override { ++mEnds; }

    private:
        std::atomic<int>& mEnds;
    };

    /** What a process finds of JUCE's runtime after `threads` threads made and freed
        `holdersPerThread` holders each, all at once, while its own (its main's) stayed: 0 when
        the runtime is the one that was there before and survives one more holder, the step that
        found it ended (or replaced) otherwise. */
    int runtimeAfterParallelHolders (int threads, int holdersPerThread)
    {
        auto* const runtime = juce::MessageManager::getInstanceWithoutCreating();
        if (runtime == nullptr || ! runtime->isThisTheMessageThread())
            return 10;

        std::atomic<int> ends { 0 };
        new QRVRuntimeEndWitness (ends); // JUCE's runtime owns it, and deletes it at its end
        const auto stillThere = [runtime, &ends]
        {
            const auto* now = juce::MessageManager::getInstanceWithoutCreating();
            return ends == 0 && now == runtime && now->isThisTheMessageThread();
        };

        std::atomic<bool> go { false };
        std::vector<std::thread> makers;
        for (int t = 0; t < threads; ++t)
            makers.emplace_back ([&go, holdersPerThread]
            {
                while (! go)
                    std::this_thread::yield();
                for (int i = 0; i < holdersPerThread; ++i)
                    const juce::ScopedJuceInitialiser_GUI holder;
            });
        go = true;
        for (auto& maker : makers)
            maker.join();

        if (! stillThere())
            return 1;
        // The count must match the holders left: one more made and freed leaves the process's own
        // (its main's) holding the runtime.
        {
            const juce::ScopedJuceInitialiser_GUI further;
        }
        return stillThere() ? 0 : 2;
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

TEST (PluginRuntime, HoldersMadeAndFreedOnManyThreadsAtOnceNeitherEndNorReplaceTheRuntime)
{
    // Every VST3 and LV2 instance, factory and editor holds JUCE's runtime (a
    // ScopedJuceInitialiser_GUI), and hosts create and free instances on several threads at once
    // (scanners, sessions loaded in parallel). The plug-in and this process compile the same JUCE:
    // its holders are made and freed here on eight threads at a time, in a child, so that a
    // runtime ended under them (its message manager, desktop and singletons deleted), or a crash,
    // is not this process's.
    // A count that lost more decrements than increments keeps the runtime too long rather than
    // ending it, which no check here sees: several children run, each from a count that is right.
    for (int child = 0; child < 5; ++child)
    {
        const int result = qrvRunInChildProcess ([] { return runtimeAfterParallelHolders (8, 5000); });
        ASSERT_EQ (result, 0) << "child " << child << ", 1: ended or replaced while holders were made and "
                                 "freed; 2: by one more holder; 10: no runtime to start with; "
                                 "-1: the child crashed or hung";
    }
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
