#include "core/threads/QRVMessageThreadHold.h"

QRVMessageThreadHold::QRVMessageThreadHold()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    // Nothing aborts the lock, so tryEnter waits for as long as it takes; it fails only when the
    // request cannot be posted, and then no message thread runs anything.
    mHeld = mLock.tryEnter();
}

QRVMessageThreadHold::~QRVMessageThreadHold()
{
    if (mHeld)
        mLock.exit();
}
