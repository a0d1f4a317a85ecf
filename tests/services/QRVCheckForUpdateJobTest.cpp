/*
 * Pins the NO_AUTO_UPDATE list to four non-empty entries, none of them equal to the name looked up
 * here.
 */
#include "services/QRVCheckForUpdateJob.h"

#include <gtest/gtest.h>

TEST (QRVCheckForUpdateJob, ThisProductAlwaysChecksForUpdates)
{
    EXPECT_EQ (QRVCheckForUpdateJob::NO_AUTO_UPDATE.size(), 4);
    EXPECT_FALSE (QRVCheckForUpdateJob::NO_AUTO_UPDATE.contains ("Tiravo"));

    for (const auto& product : QRVCheckForUpdateJob::NO_AUTO_UPDATE)
        EXPECT_TRUE (product.isNotEmpty());
}
