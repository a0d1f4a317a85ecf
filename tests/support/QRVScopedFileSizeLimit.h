#pragma once

#include <signal.h>
#include <sys/resource.h>

/** While it lives, no file of this process may grow beyond the bytes (RLIMIT_FSIZE), as on a full
    disk: a write that would is cut short, or fails with EFBIG, rather than ending the process.
    Only the soft limit is lowered, so that any user gets the old limit and SIGXFSZ's old action
    back when it goes. The limit holds for every thread of the process: meant for a write on the
    test's own thread that the test then looks at (a child of qrvRunInChildProcess keeps the limit
    to itself, where the test looks at what the parent holds). */
class QRVScopedFileSizeLimit
{
public:
    explicit QRVScopedFileSizeLimit (long bytes);
    ~QRVScopedFileSizeLimit();

    QRVScopedFileSizeLimit (const QRVScopedFileSizeLimit&) = delete;
    QRVScopedFileSizeLimit& operator= (const QRVScopedFileSizeLimit&) = delete;

private:
    rlimit mPreviousLimit {};
    struct sigaction mPreviousAction {};
};
