/*
 * Lowers the process's soft file size limit on construction and puts it back on destruction.
 */
#include "support/QRVScopedFileSizeLimit.h"

#include <gtest/gtest.h>

QRVScopedFileSizeLimit::QRVScopedFileSizeLimit (long bytes)
{
    // Ignored before the limit drops, since the default action of SIGXFSZ ends the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ (sigaction (SIGXFSZ, &ignore, &mPreviousAction), 0);

    EXPECT_EQ (getrlimit (RLIMIT_FSIZE, &mPreviousLimit), 0);
    const rlimit limit { (rlim_t) bytes, mPreviousLimit.rlim_max };
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &limit), 0);
}

QRVScopedFileSizeLimit::~QRVScopedFileSizeLimit()
{
    // The limit goes back first, while the signal is still ignored.
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &mPreviousLimit), 0);
    EXPECT_EQ (sigaction (SIGXFSZ, &mPreviousAction, nullptr), 0);
}
