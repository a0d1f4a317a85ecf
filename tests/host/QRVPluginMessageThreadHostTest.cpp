// Google Test and the test support come first: the X11 headers that JUCE's plug-in message thread
// needs define macros that clash with them. This file includes JUCE's GUI module itself, outside
// the unity build, as the plug-in's runtime keeper does.
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include TIRAVO_PLUGIN_MESSAGE_THREAD_HEADER

#if ! QRV_JUCE_MESSAGE_THREAD_WAKES_ON_EVENTS
 #error "juce_LinuxMessageThread.h is JUCE's original, not the build's patched copy"
#endif

namespace QRVPluginMessageThreadHostTest
{
namespace
{

// The message thread that the plug-in's VST3 and LV2 wrappers run, as the plug-in compiles it.
// Each VST3 instance, editor and factory call holds it and JUCE's runtime, and lets go of the
// thread first; a host that frees an instance on one thread while it makes the next on another
// has the thread end while the runtime stays (the new instance holds it already), and the new
// instance starts a thread of its own. The runtime must still take what is posted to it: the
// wrapper makes an instance under the message thread's lock, which it waits for without limit.

namespace
{
    /** Whether a call posted now runs on the message thread: 0 when it runs there within the hang
        guard, 1 when the post is refused, 2 when it never runs. */
    int postedCallRuns()
    {
        // Shared with the call, which may still run after a wait that gave up.
        const auto ranThere = std::make_shared<std::atomic<bool>> (false);
        if (! juce::MessageManager::callAsync ([ranThere]
                                               { *ranThere = juce::MessageManager::getInstance()->isThisTheMessageThread(); }))
            return 1;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (qrvHangGuardMs);
        while (! *ranThere && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return *ranThere ? 0 : 2;
    }
}

TEST (PluginMessageThread, ARuntimeThatOutlivesItsMessageThreadServesTheNextOne)
{
    // This process's runtime stands for the plug-in's, which the new instance holds already: a
    // message thread ends under it, and a new one starts. The new thread takes the process's
    // message manager over until it ends; then this thread takes it back.
    {
        const juce::SharedResourcePointer<juce::MessageThread> ended;
    }
    int result = -1;
    {
        const juce::SharedResourcePointer<juce::MessageThread> current;
        result = postedCallRuns();
    }
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    EXPECT_EQ (result, 0) << "1: the post was refused; 2: it never ran";
}

} // namespace
} // namespace QRVPluginMessageThreadHostTest
