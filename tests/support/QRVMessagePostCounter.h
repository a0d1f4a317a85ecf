#pragma once

/** Counts the calls through which the current thread would post to JUCE's message queue while a
    Scope lives on it, so a test can prove that some code posts no message.

    On Linux, posting a message (MessageManager::callAsync, AsyncUpdater::triggerAsyncUpdate,
    MessageManager::postMessage) locks the queue, appends and wakes the message thread with a
    one-byte write on a socket pair. QRVMessagePostCounter.cpp replaces write, writev and the
    send family for the whole test executable and counts each call made on a thread with a live
    Scope, then performs it with the system call itself. Sanitizer runtimes intercept these calls
    themselves; there nothing is counted. */
class QRVMessagePostCounter
{
public:
    /** Counts this thread's writes from construction on. Scopes may nest. */
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope() noexcept;

        /** The write and send calls this thread made since the scope began. */
        long getCount() const noexcept;

    private:
        const long mStartCount;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** Whether counting works here: a message posted with MessageManager::callAsync is seen
        exactly once. Message thread, with the message loop serviced now and then (JUCE stops
        writing while 128 wake-ups are unread). */
    static bool isCountingAvailable();
};
