#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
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
    std::set<juce::String> threadIds()
    {
        std::set<juce::String> ids;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                 juce::File::findDirectories))
            ids.insert (entry.getFile().getFileName() + " " + entry.getFile().getChildFile ("comm").loadFileAsString().trim());
        return ids;
    }

    int countThreadsNamed (const juce::String& name)
    {
        int count = 0;
        for (const auto& entry : threadIds())
            if (entry.fromFirstOccurrenceOf (" ", false, false) == name)
                ++count;
        return count;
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

    /** The libraries a shared object asks the loader for (its DT_NEEDED entries), read from its
        section headers; empty when the file is not a 64-bit ELF object. */
    juce::StringArray neededLibraries (const juce::File& sharedObject)
    {
        juce::MemoryBlock file;
        juce::StringArray needed;
        if (! sharedObject.loadFileAsData (file) || file.getSize() < sizeof (Elf64_Ehdr))
            return needed;

        const auto* bytes = static_cast<const char*> (file.getData());
        const auto* header = reinterpret_cast<const Elf64_Ehdr*> (bytes);
        if (std::memcmp (header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
            || header->e_shoff + (size_t) header->e_shnum * sizeof (Elf64_Shdr) > file.getSize())
            return needed;

        const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header->e_shoff);
        for (int i = 0; i < header->e_shnum; ++i)
        {
            if (sections[i].sh_type != SHT_DYNAMIC || sections[i].sh_link >= header->e_shnum)
                continue;

            const auto& strings = sections[sections[i].sh_link];
            const auto* entries = reinterpret_cast<const Elf64_Dyn*> (bytes + sections[i].sh_offset);
            for (size_t e = 0; e < sections[i].sh_size / sizeof (Elf64_Dyn) && entries[e].d_tag != DT_NULL; ++e)
                if (entries[e].d_tag == DT_NEEDED && entries[e].d_un.d_val < strings.sh_size)
                    needed.add (juce::String (bytes + strings.sh_offset + entries[e].d_un.d_val));
        }
        return needed;
    }
}

TEST (InstanceCost, TheLv2BundleLoadsLibcurlOnlyWhenARequestNeedsIt)
{
    // libcurl and the forty libraries behind it made a host's first instance tens of
    // milliseconds slower; the requests load it themselves.
    const auto needed = neededLibraries (juce::File (TIRAVO_LV2_BUNDLE).getChildFile ("libTiravo.so"));
    ASSERT_TRUE (needed.contains ("libc.so.6")) << needed.joinIntoString (" ");
    for (const auto& library : needed)
        EXPECT_FALSE (library.startsWith ("libcurl")) << library;
}

TEST (InstanceCost, LaterLv2InstancesStartNoThreadAndLeaveNone)
{
    const QRVTemporaryDataHome dataHome;

    // The first instance starts what the process keeps: the plug-in's runtime (its message
    // thread and its timer thread) and the pools. The host's own timer thread runs already.
    juce::Timer::callAfterDelay (1, [] {});
    qrvRunMessageLoopFor (50);
    const int timerThreadsBefore = countThreadsNamed ("JUCE Timer");
    ASSERT_FALSE (hostCycle().empty());
    qrvRunMessageLoopFor (200);
    EXPECT_EQ (countThreadsNamed ("JUCE Timer"), timerThreadsBefore + 1)
        << "the plug-in's runtime was stopped with its last instance";
    EXPECT_GT (countThreadsNamed ("Pool"), 0);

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
