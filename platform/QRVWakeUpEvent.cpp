#include "platform/QRVWakeUpEvent.h"

#include <cerrno>

static_assert (std::atomic<bool>::is_always_lock_free, "the audio thread signals through this flag");

QRVWakeUpEvent::QRVWakeUpEvent() noexcept
{
    // An initial count of 0 is always valid, so this cannot fail.
    sem_init (&mSemaphore, 0, 0);
}

QRVWakeUpEvent::~QRVWakeUpEvent()
{
    sem_destroy (&mSemaphore);
}

void QRVWakeUpEvent::signal() noexcept
{
    if (! mIsSet.exchange (true))
        sem_post (&mSemaphore);
}

void QRVWakeUpEvent::wait() noexcept
{
    while (sem_wait (&mSemaphore) != 0 && errno == EINTR)
    {
    }

    // Reset after the wake-up: a signal between the two merges with this one, and the waiter's
    // next check of its condition sees what that signal announced.
    mIsSet.store (false);
}
