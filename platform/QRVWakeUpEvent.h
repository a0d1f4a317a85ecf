#pragma once

#include <atomic>

#include <semaphore.h>

/** An auto-reset event whose signal takes no lock and never waits, so that the audio thread can
    wake a worker with it (juce::WaitableEvent locks a mutex that the waiter also holds).

    One thread waits; any thread signals. Signals that arrive before the waiter has woken merge
    into one wake-up, so the waiter re-checks its condition after every wake-up. A signal that
    arrives before the wait is never lost: the wait then returns at once. */
class QRVWakeUpEvent
{
public:
    QRVWakeUpEvent() noexcept;
    ~QRVWakeUpEvent();

    /** Sets the event and wakes the waiter. Any thread, the audio thread included: an atomic
        exchange and, at most once per wake-up, a semaphore post (a futex wake); never blocks,
        never allocates. */
    void signal() noexcept;

    /** Blocks until the event is set, then resets it. The waiting thread only. */
    void wait() noexcept;

private:
    sem_t mSemaphore;
    // True from a signal until the waiter wakes: later signals post nothing, so the semaphore
    // never counts above 1.
    std::atomic<bool> mIsSet { false };

    QRVWakeUpEvent (const QRVWakeUpEvent&) = delete;
    QRVWakeUpEvent& operator= (const QRVWakeUpEvent&) = delete;
};
