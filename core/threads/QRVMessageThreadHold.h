#pragma once

#include <juce_events/juce_events.h>

/** Takes the message thread, from a thread that is not it, for as long as the object lives:
    taking it waits, without limit, until the message thread has finished what it is doing, then
    keeps it between two messages. While held, no timer callback, async update, listener call or
    other message of the process runs, so objects whose callbacks run there can be stopped and
    destroyed without one of them being under way or starting.

    A thread that already owns the message thread takes nothing and waits for nothing: the message
    thread itself, and a thread that holds the MessageManagerLock (as JUCE's wrappers do around
    many host calls; the message thread then waits for it). Without a message manager, or without
    a message queue to post to, there is no message thread to hold.

    The wait has no bound on purpose: a hold that gave up would let a callback run into what the
    holder destroys. It ends as soon as the message thread is between messages; the message thread
    must not wait for the holding thread except through the MessageManagerLock, the rule JUCE's
    own lock sets, which the wrappers take without limit on the host's threads. */
class QRVMessageThreadHold
{
public:
    QRVMessageThreadHold();
    ~QRVMessageThreadHold();

    /** Whether this object holds the message thread (false where the caller owns it anyway). */
    bool isHeld() const noexcept { return mHeld; }

private:
    juce::MessageManager::Lock mLock;
    bool mHeld = false;

    JUCE_DECLARE_NON_COPYABLE (QRVMessageThreadHold)
};
