#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace QRVInstanceCostHostTest
{
namespace
{

// What a later instance of the built LV2 plug-in costs the host's process in threads: the first
// instance starts the plug-in's runtime and the worker pools its start-up requests need, which
// stay when it goes; every later one finds them, starts nothing and leaves nothing behind. (Thread
// ids with their names, from /proc.)

namespace
{
    /** The process's threads, by id: a thread's name can change after it starts (a new thread
        carries its creator's name until it names itself), its id cannot. */
    std::set<juce::String> threadIds()
    {
        std::set<juce::String> ids;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                 juce::File::findDirectories))
            ids.insert (entry.getFile().getFileName());
        return ids;
    }

    int countThreadsNamed (const juce::String& name)
    {
        int count = 0;
        for (const auto& id : threadIds())
            if (juce::File ("/proc/self/task").getChildFile (id).getChildFile ("comm").loadFileAsString().trim() == name)
                ++count;
        return count;
    }

    /** Whether the LV2 plug-in's library is mapped into this process already. */
    bool isPluginLibraryLoaded()
    {
        return juce::File ("/proc/self/maps").loadFileAsString().contains ("/libTiravo.so");
    }

    /** Create, prepare, one block, release and free, as a host does; the thread ids after each
        step, in that order. */
    std::vector<std::set<juce::String>> hostCycle()
    {
        std::vector<std::set<juce::String>> steps;
        auto plugin = qrvCreateHostedPlugin (qrvLv2Format(), 48000.0, 256);
        if (plugin == nullptr)
            return steps;
        steps.push_back (threadIds());

        plugin->prepareToPlay (48000.0, 256);
        steps.push_back (threadIds());

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        plugin->releaseResources();
        steps.push_back (threadIds());

        plugin.reset();
        steps.push_back (threadIds());
        return steps;
    }
}

TEST (InstanceCost, LaterLv2InstancesStartNoThreadAndLeaveNone)
{
    const QRVTemporaryDataHome dataHome;

    // The first instance starts what the process keeps: the plug-in's runtime (its message
    // thread and its timer thread) and the pools. The host's own timer thread runs already: once
    // a timer of its has fired, it has named itself. (Threads name themselves once they run, which
    // a loaded machine can delay: the counts wait for the names.) Where an earlier test of this
    // process loaded the plug-in, its runtime runs already and the first cycle starts nothing.
    bool fired = false;
    juce::Timer::callAfterDelay (1, [&fired] { fired = true; });
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&fired] { return fired; }, qrvHangGuardMs));
    const int timersBefore = countThreadsNamed ("JUCE Timer");
    const int timersAfter = timersBefore + (isPluginLibraryLoaded() ? 0 : 1);
    ASSERT_FALSE (hostCycle().empty());
    EXPECT_TRUE (qrvRunMessageLoopUntil ([timersAfter] { return countThreadsNamed ("JUCE Timer") == timersAfter; }, qrvHangGuardMs))
        << "the plug-in's runtime was stopped with its last instance";
    EXPECT_TRUE (qrvRunMessageLoopUntil ([] { return countThreadsNamed ("Pool") > 0; }, qrvHangGuardMs));

    // JUCE's LV2 hosting keeps a worker thread while any of its instances lives; one held
    // instance keeps it, so that what changes below is the plug-in's doing.
    auto held = qrvCreateHostedPlugin (qrvLv2Format(), 48000.0, 256);
    ASSERT_NE (held, nullptr);
    qrvRunMessageLoopFor (50);

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE (cycle);
        const auto before = threadIds();
        const auto steps = hostCycle();
        ASSERT_EQ (steps.size(), 4u);
        for (size_t step = 0; step < steps.size(); ++step)
            EXPECT_EQ (steps[step], before) << "the threads changed at step " << step
                                            << " (create, prepare, block and release, free)";
        qrvRunMessageLoopFor (50);
    }
}

} // namespace
} // namespace QRVInstanceCostHostTest
