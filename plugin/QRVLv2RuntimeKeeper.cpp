// JUCE's plug-in message thread needs the X11 declarations of the GUI module, which the rest of
// the code never sees: this file includes JUCE alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "QRVLv2RuntimeKeeper.h"

// The wrappers and this file must compile the same message thread: the build's patched copy.
#if ! QRV_JUCE_MESSAGE_THREAD_WAKES_ON_EVENTS
 #error "juce_LinuxMessageThread.h is JUCE's original, not the build's patched copy"
#endif

namespace
{
    /** The same objects an LV2 instance holds, in the same order; released at static destruction
        when the process ends (the library, linked nodelete, is never unloaded before). */
    struct Lv2Runtime
    {
        juce::ScopedJuceInitialiser_GUI mRuntime;
        juce::SharedResourcePointer<juce::MessageThread> mMessageThread;
    };
}

void qrvKeepLv2RuntimeAlive()
{
    // Only where the wrapper already runs its message thread for an instance: JUCE's LV2 helper
    // that writes the bundle's description builds the processor and its editor on its own main
    // thread, which is then the message thread; a plug-in message thread started there would take
    // that role and dispatch the editor's asynchronous updates while the main thread builds it.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    static Lv2Runtime runtime;
}
