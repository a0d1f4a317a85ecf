/*
 * Checks that a lock on a folder has one holder at a time, whether the rival is another object
 * here or a child process, and that destroying the holder frees it.
 */
#include "platform/QRVExclusiveFileLock.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

namespace QRVExclusiveFileLockTest
{
namespace
{

TEST (QRVExclusiveFileLock, OneHolderAtATimeInThisProcessAndAnotherAndNoneOnAMissingPath)
{
    QRVTemporaryDataHome home;
    const auto folder = home.getRoot().getFullPathName().toStdString();

    // Kept by pointer so that reset() below can end this holder while second lives on.
    auto first = std::make_unique<QRVExclusiveFileLock> (folder);
    QRVExclusiveFileLock second (folder);
    ASSERT_TRUE (first->isOpen());
    EXPECT_TRUE (first->tryToTake());
    EXPECT_TRUE (first->tryToTake()) << "held already";
    EXPECT_FALSE (second.tryToTake());

    // Another process: the lock is the first object's until that goes; then it can be taken there.
    EXPECT_EQ (qrvRunInChildProcess ([&folder] { return QRVExclusiveFileLock (folder).tryToTake() ? 1 : 0; }), 0);
    first.reset();
    // The child's lock goes when its temporary object does, so second can take it next.
    EXPECT_EQ (qrvRunInChildProcess ([&folder] { return QRVExclusiveFileLock (folder).tryToTake() ? 1 : 0; }), 1);
    EXPECT_TRUE (second.tryToTake());

    for (const auto* path : { "", "/nonexistent/folder" })
    {
        QRVExclusiveFileLock missing (path);
        EXPECT_FALSE (missing.isOpen()) << path;
        EXPECT_FALSE (missing.tryToTake()) << path;
    }
}

} // namespace
} // namespace QRVExclusiveFileLockTest
