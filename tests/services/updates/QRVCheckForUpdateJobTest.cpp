/*
 * Runs update checks on the fixture's thread pools against a loopback HTTP server and looks at
 * what was requested, what was logged and how the job ended. Most tests go through runJob(), which
 * pumps the message loop until the pool has dropped the job, so results are read after the check
 * is over. The stop test queues its job by hand, because it has to act while the request is still
 * open.
 */
#include "services/requests/QRVNetworkTestFixture.h"

#include "services/updates/QRVCheckForUpdateJob.h"
#include "support/QRVTestLogCapture.h"

namespace QRVCheckForUpdateJobTest
{
namespace
{

namespace
{
    class CheckForUpdateJob : public QRVNetworkTest
    {
    protected:
        /** Runs a fresh job on its pool until the pool has let go of it. */
        std::shared_ptr<QRVCheckForUpdateJob> runJob()
        {
            auto job = std::make_shared<QRVCheckForUpdateJob> (&mLocator);
            mPools.processJob (job, {}, {});
            // A fatal assertion cannot stand in a function that returns a value, so a job still
            // queued after 10000 ms is recorded as a failure and returned all the same.
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mPools.containsJob (job); }, 10000));
            return job;
        }
    };
}

TEST (QRVCheckForUpdateJob, ThisProductAlwaysChecksForUpdates)
{
    // Pins the length of the list, so a product added or dropped fails here even if it is another
    // one.
    EXPECT_EQ (QRVCheckForUpdateJob::NO_AUTO_UPDATE.size(), 4);
    EXPECT_FALSE (QRVCheckForUpdateJob::NO_AUTO_UPDATE.contains ("Tiravo"));

    for (const auto& product : QRVCheckForUpdateJob::NO_AUTO_UPDATE)
        EXPECT_TRUE (product.isNotEmpty());
}

TEST_F (CheckForUpdateJob, AsksTheApiHostForTheLatestVersionOfThisVersion)
{
    const QRVTestLogCapture log;
    mServer.setResponse (200, R"({"version":"1.5.0","changelog":"Fixes","download_url_mac":"x"})");

    const auto job = runJob();

    EXPECT_EQ (job->getJobName(), "Update Job");
    EXPECT_EQ (job->getThreadPoolType(), 0);
    ASSERT_EQ (mServer.getRequests().size(), 1u);
    const auto received = mServer.getRequests().front();
    EXPECT_EQ (received.method, "GET");
    EXPECT_EQ (received.target, "/api/v2/products/tiravo/versions/latest?product_version=1.4.0");
    EXPECT_EQ (received.headers["User-Agent"], "Varnel Audio Client/Tiravo/1.4.0");
    EXPECT_EQ (log.countLinesContaining ("[Update Request"), 2);   // starting and finished; the rest is below INFO
    EXPECT_EQ (log.countLinesContaining ("latest version 1.5.0"), 1);
    EXPECT_TRUE (mRequests.hasNetworkConnection());
}

TEST_F (CheckForUpdateJob, EndsQuietlyWhateverTheBackendAnswers)
{
    struct Case { bool reachable; int code; const char* body; };
    for (const auto& c : { Case { false, 0, "" },
                           Case { true, 503, "maintenance" },
                           Case { true, 404, "" },
                           Case { true, 200, "not json" },
                           Case { true, 200, "[1,2]" },
                           Case { true, 200, R"({"version":5})" } })
    {
        // Set anew in each pass, because the override outlives its case: the unreachable address
        // of the first would otherwise spoil the five after it.
        QRVBackendHelpers::setHostOverride (c.reachable ? mServer.getBaseAddress() : unreachableAddress);
        mServer.setResponse (c.code, c.body);

        const auto job = runJob();
        EXPECT_FALSE (job->isRunning()) << c.code << " " << c.body;
    }
    // Every reachable case was asked once; none of the answers named a version.
    EXPECT_EQ (mServer.getRequests().size(), 5u);
}

TEST_F (CheckForUpdateJob, EndsAtOnceWhenItsPoolIsStopped)
{
    // The stalled answer holds the job inside its request, and waiting for one request shows that
    // it has got there before it is stopped.
    mServer.setStalling (true);
    auto job = std::make_shared<QRVCheckForUpdateJob> (&mLocator);
    mPools.processJob (job, {}, {});
    ASSERT_TRUE (mServer.waitForRequests (1));

    const auto start = juce::Time::getMillisecondCounter();
    mPools.removeJobs (0, { job }, 5000);

    // The bound is far below the 5000 given to removeJobs, so a job that sat out that wait would
    // fail. The unsigned difference stays right if the counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_FALSE (mPools.containsJob (job));
    // A stopped check says nothing about the backend.
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

} // namespace
} // namespace QRVCheckForUpdateJobTest
