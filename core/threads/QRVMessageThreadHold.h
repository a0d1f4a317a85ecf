#pragma once

#include <juce_events/juce_events.h>

/** Holds the message thread still, for a while, from a thread that is not the message thread:
    while held, no timer callback, async update or other message of the process runs, so objects
    whose callbacks run there can be destroyed without one of them being under way.

    An instance may be destroyed on a host's own thread while the message thread goes on (JUCE's
    LV2 wrapper runs the plug-in's message loop on a thread of its own and cleans up on the
    host's): its managers' timers would otherwise fire into them as they go. Taking the hold waits
    for the message thread to finish what it is doing, at most `timeoutMilliseconds`: a message
    thread that is itself waiting for the caller never grants it, and the caller then goes on
    without it rather than hang. On the message thread, or without a message manager, it does
    nothing. */
class QRVMessageThreadHold
{
public:
    explicit QRVMessageThreadHold (int timeoutMilliseconds);
    ~QRVMessageThreadHold();

    /** Whether the message thread is held. */
    bool isHeld() const noexcept { return mHeld; }

private:
    juce::MessageManager::Lock mLock;
    bool mHeld = false;

    JUCE_DECLARE_NON_COPYABLE (QRVMessageThreadHold)
};
