#include "core/threads/QRVMessageThreadHold.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

QRVMessageThreadHold::QRVMessageThreadHold (int timeoutMilliseconds)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    // JUCE's lock waits without limit; a watchdog aborts the wait once the time is up.
    std::mutex lock;
    std::condition_variable wake;
    bool decided = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> guard (lock);
        if (! wake.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [&] { return decided; }))
            mLock.abort();
    });

    mHeld = mLock.tryEnter();

    {
        const std::lock_guard<std::mutex> guard (lock);
        decided = true;
    }
    wake.notify_all();
    watchdog.join();
}

QRVMessageThreadHold::~QRVMessageThreadHold()
{
    if (mHeld)
        mLock.exit();
}
