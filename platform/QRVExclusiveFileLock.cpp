#include "platform/QRVExclusiveFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QRVExclusiveFileLock::QRVExclusiveFileLock (const std::string& path)
{
    // Read-only, never created: a folder can be locked as it is. Not handed to a program this
    // process starts, which would hold the lock on after this object has gone.
    if (! path.empty())
        mDescriptor = open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

QRVExclusiveFileLock::~QRVExclusiveFileLock()
{
    if (mDescriptor < 0)
        return;

    if (mHeld)
        flock (mDescriptor, LOCK_UN);
    close (mDescriptor);
}

bool QRVExclusiveFileLock::tryToTake()
{
    if (mHeld)
        return true;
    if (mDescriptor < 0)
        return false;

    int result;
    while ((result = flock (mDescriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    mHeld = result == 0;

    // Anything but another holder (a file system without locks, as some network ones are) will
    // not change by waiting: the lock counts as one that did not open.
    if (! mHeld && errno != EWOULDBLOCK)
    {
        close (mDescriptor);
        mDescriptor = -1;
    }
    return mHeld;
}
