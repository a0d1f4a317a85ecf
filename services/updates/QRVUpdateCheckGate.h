#pragma once

#include <atomic>
#include <memory>

class QRVExclusiveFileLock;

/** Lets one update check or installer download run at a time, in this process and in every other
    process of the product on the machine (another host, a host's plug-in process), so that two
    instances never write the same settings, version folder or installer at once, and the second
    one sees what the first recorded (its offer then shows only when the version is new to it).
    Between processes it is a lock on the updates folder, which a process that ends lets go of.

    Held for the life of the object once enter() succeeded. Pool threads. */
class QRVUpdateCheckGate
{
public:
    QRVUpdateCheckGate();
    ~QRVUpdateCheckGate();

    /** Waits until no other holder is left; false, without holding, when the pool job on this
        thread is asked to stop first. Where the updates folder cannot be opened (nothing can be
        written there either) or its file system takes no locks, only the holders of this process
        are waited for. */
    bool enter();

    QRVUpdateCheckGate (const QRVUpdateCheckGate&) = delete;
    QRVUpdateCheckGate& operator= (const QRVUpdateCheckGate&) = delete;

private:
    static bool _shouldStop();
    bool _takeFolderLock();

    bool mHeld = false;
    std::unique_ptr<QRVExclusiveFileLock> mFolderLock;
    static std::atomic<bool> sTaken;
};
