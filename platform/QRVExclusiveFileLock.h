#pragma once

#include <string>

/** An exclusive advisory lock (flock) on a file or folder, shared by every process that takes it
    on the same path: one holder at a time, whichever process and thread. The path is opened when
    the object is made (a folder is opened to read, a file never created) and the lock is let go
    when it goes, or when the process ends, a crash included.

    Not a lock between threads of one object: one thread uses the object. Any thread. */
class QRVExclusiveFileLock
{
public:
    explicit QRVExclusiveFileLock (const std::string& path);
    ~QRVExclusiveFileLock();

    /** Whether the path could be opened and locked; a lock that did not open can never be taken.
        It stops being open when the file system refuses locks on it. */
    bool isOpen() const { return mDescriptor >= 0; }

    /** Takes the lock when no other holder has it; never waits. True once held. False while
        another holder has it, or for good when the lock cannot be taken at all (isOpen() is false
        then). */
    bool tryToTake();

    QRVExclusiveFileLock (const QRVExclusiveFileLock&) = delete;
    QRVExclusiveFileLock& operator= (const QRVExclusiveFileLock&) = delete;

private:
    int mDescriptor = -1;
    bool mHeld = false;
};
