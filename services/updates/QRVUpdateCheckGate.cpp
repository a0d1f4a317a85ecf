#include "services/updates/QRVUpdateCheckGate.h"

#include "core/settings/QRVFolderManager.h"
#include "platform/QRVExclusiveFileLock.h"

#include <juce_core/juce_core.h>

std::atomic<bool> QRVUpdateCheckGate::sTaken { false };

QRVUpdateCheckGate::QRVUpdateCheckGate() = default;

QRVUpdateCheckGate::~QRVUpdateCheckGate()
{
    // The other processes' turn first, then this process's.
    mFolderLock.reset();
    if (mHeld)
        sTaken.store (false);
}

bool QRVUpdateCheckGate::enter()
{
    for (;;)
    {
        bool expected = false;
        if (sTaken.compare_exchange_strong (expected, true))
            break;
        if (_shouldStop())
            return false;
        juce::Thread::sleep (20);
    }

    mHeld = true;
    if (_takeFolderLock())
        return true;

    sTaken.store (false);
    mHeld = false;
    return false;
}

bool QRVUpdateCheckGate::_takeFolderLock()
{
    // Taken only by the process's one holder, so that a thread of this process never waits for
    // another thread of it on the folder's lock.
    mFolderLock = std::make_unique<QRVExclusiveFileLock> (QRVFolderManager::getUpdatesFolder().getFullPathName().toStdString());
    if (! mFolderLock->isOpen())
        return true;

    while (! mFolderLock->tryToTake())
    {
        if (! mFolderLock->isOpen())
            return true;
        if (_shouldStop())
        {
            mFolderLock.reset();
            return false;
        }
        juce::Thread::sleep (20);
    }
    return true;
}

bool QRVUpdateCheckGate::_shouldStop()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
