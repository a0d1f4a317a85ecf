#include "core/threads/QRVWorkGate.h"

#include <juce_events/juce_events.h>

void QRVWorkGate::close()
{
    std::unique_lock<std::mutex> lock (mLock);
    mClosed = true;

    // On the message thread the only work under way would be the caller's own: waiting for it
    // would never end.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        return;

    mIdle.wait (lock, [this] { return mRunning == 0; });
}

bool QRVWorkGate::isClosed() const
{
    const std::lock_guard<std::mutex> lock (mLock);
    return mClosed;
}

void QRVWorkGate::_leave()
{
    // Notified under the lock: a close on another thread returns only once this has let go of
    // the lock, so its owner may free the gate then. Notified after it, a close that came in
    // between would return and the gate could go before the notification touched it.
    const std::lock_guard<std::mutex> lock (mLock);
    --mRunning;
    mIdle.notify_all();
}
