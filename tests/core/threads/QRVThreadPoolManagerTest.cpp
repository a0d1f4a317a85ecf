/*
 * Checks that the manager runs jobs on pools shared by the whole process, one per job type,
 * reports their start and finish, and lets go of them on the message thread. Jobs here block until
 * a test signals their probe, so a test can look at the manager while a job is queued, running or
 * finished. A periodic timer in the manager notices finished jobs, and it ticks only while the
 * test runs the message loop; some tests depend on not running it. The timer stops when no job is
 * left, which the tests take as the sign of idleness.
 */
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/threads/QRVThreadPoolManager.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestLogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace QRVThreadPoolManagerTest
{
namespace
{

namespace
{
    /** What the test sees of one job; outlives the job. */
    struct JobProbe
    {
        // Both events are manual-reset: once signalled they stay so, and a later wait returns at
        // once even if the signal came first.
        juce::WaitableEvent started { true }, release { true };
        std::atomic<bool> finished { false }, sawExitRequest { false }, destroyed { false };
        std::atomic<bool> destroyedOnMessageThread { false };
        juce::String threadName; // written before `started` is signalled
    };

    /** Runs until the test releases it; a cooperative job also ends when asked to exit, a stubborn
        one ignores that. Gives up after 20 s so a failing test cannot hang. */
    class GatedJob : public QRVThreadPoolJobBase
    {
    public:
        enum class Manner { cooperative, stubborn };

        GatedJob (std::shared_ptr<JobProbe> probe, QRVThreadPoolType type = 0, Manner manner = Manner::cooperative)
            : QRVThreadPoolJobBase ("Gated Job"), mProbe (std::move (probe)), mManner (manner)
        {
            mThreadPoolType = type;
        }

        ~GatedJob() override
        {
            // Written before `destroyed`, so a reader that sees `destroyed` set also finds the
            // right thread noted.
            mProbe->destroyedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            mProbe->destroyed = true;
        }

        JobStatus runJob() override
        {
            if (auto* thread = juce::Thread::getCurrentThread())
                mProbe->threadName = thread->getThreadName();
            mProbe->started.signal();

            const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
            // Each turn waits up to 2 ms for the release, which also bounds how long an exit
            // request goes unnoticed.
            while (! mProbe->release.wait (2) && juce::Time::getMillisecondCounter() < giveUpAt)
            {
                if (shouldExit())
                {
                    // Noted for both manners, so a test can tell that a stubborn job was asked and
                    // went on.
                    mProbe->sawExitRequest = true;
                    if (mManner == Manner::cooperative)
                        break;
                }
            }
            // Set while the pool still runs this function, so `finished` comes a little before the
            // pool lets go of the job.
            mProbe->finished = true;
            return jobHasFinished;
        }

    private:
        std::shared_ptr<JobProbe> mProbe;
        Manner mManner;
    };

    /** A second job class, as the installer download is beside other requests. */
    class DownloadJob : public GatedJob
    {
    public:
        using GatedJob::GatedJob;
    };

    class NotingListener : public QRVMessageListener
    {
    public:
        using QRVMessageListener::QRVMessageListener;
        void messageReceived (const QRVMessage* message) override { mNames.add (message->mName); }
        juce::StringArray mNames;
    };

    class ThreadPoolManager : public ::testing::Test
    {
    protected:
        ThreadPoolManager()
        {
            mLocator.setMessageManager (&mBus);
            mLocator.setThreadPoolManager (mManager.get());
            for (auto* name : { "JOB_STARTED", "JOB_FINISHED" })
                mListener.listenToMessage (name);
        }

        /** A job that only the manager holds; the probe tells what becomes of it. */
        std::shared_ptr<JobProbe> submit (QRVThreadPoolType type = 0,
                                          const juce::String& start = {},
                                          const juce::String& finish = {},
                                          GatedJob::Manner manner = GatedJob::Manner::cooperative)
        {
            auto probe = std::make_shared<JobProbe>();
            mManager->processJob (std::make_shared<GatedJob> (probe, type, manner), start, finish);
            return probe;
        }

        // Runs the message loop, and with it the manager's timer, until that timer has stopped.
        // Jobs must be released first, or this waits in vain for the manager to let them go.
        bool runUntilManagerIsIdle() { return qrvRunMessageLoopUntil ([this] { return ! mManager->isTimerRunning(); }); }

        // Takes the number from the sizing function, which the first test below pins to fixed
        // values, so the other tests do not depend on how many CPUs the machine has.
        static int expectedThreads (QRVThreadPoolType type)
        {
            return QRVThreadPoolManager::getNumThreadsForPoolType (type, juce::SystemStats::getNumCpus());
        }

        // Lines logged through the locator go to a log file in here.
        QRVTemporaryDataHome mDataHome;
        // Members are destroyed in reverse order: the manager goes first, while the listener, the
        // bus and the locator it was given still exist.
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        NotingListener mListener { &mLocator };
        std::unique_ptr<QRVThreadPoolManager> mManager = std::make_unique<QRVThreadPoolManager> (&mLocator);
    };
}

TEST (ThreadPoolManagerSizing, ThreadsPerPoolFollowTheLogicalCpuCount)
{
    // Type 0 gets at least four threads, the other types at least one, and no pool more than
    // eight: with 2 cpus that is 4 and 2, with 16 it is 8 for both.
    const struct { QRVThreadPoolType type; int cpus, threads; } cases[] {
        { 0, 1, 4 }, { 0, 2, 4 }, { 0, 6, 6 }, { 0, 8, 8 }, { 0, 16, 8 },
        { 1, 1, 1 }, { 1, 2, 2 }, { 3, 6, 6 }, { 5, 8, 8 }, { 5, 16, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QRVThreadPoolManager::getNumThreadsForPoolType (c.type, c.cpus), c.threads)
            << "type " << c.type << ", " << c.cpus << " cpus";
}

TEST_F (ThreadPoolManager, JobsOfEveryTypeRunOnPoolsOfTheirOwn)
{
    std::vector<std::shared_ptr<JobProbe>> probes;
    for (QRVThreadPoolType type = 0; type < QRVThreadPoolManager::NUM_POOL_TYPES; ++type)
        probes.push_back (submit (type));

    // No job is released yet, so all types run at the same time. One job is enough for the pool to
    // have its full number of threads.
    for (QRVThreadPoolType type = 0; type < QRVThreadPoolManager::NUM_POOL_TYPES; ++type)
    {
        ASSERT_TRUE (probes[(size_t) type]->started.wait (5000)) << "type " << type;
        EXPECT_EQ (probes[(size_t) type]->threadName, "Pool");
        EXPECT_EQ (mManager->getNumPoolThreads (type), expectedThreads (type)) << "type " << type;
    }

    for (auto& probe : probes)
        probe->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());

    for (QRVThreadPoolType type = 0; type < QRVThreadPoolManager::NUM_POOL_TYPES; ++type)
    {
        EXPECT_EQ (mManager->getNumPoolThreads (type), expectedThreads (type)) << "the process keeps its pools, type " << type;
        EXPECT_TRUE (probes[(size_t) type]->destroyed);
        EXPECT_TRUE (probes[(size_t) type]->destroyedOnMessageThread) << "the manager let go off the message thread";
    }
}

TEST_F (ThreadPoolManager, StartMessageAtOnceAndFinishMessageAtTheFirstTickAfterTheJobLeftItsPool)
{
    auto withMessages = submit (0, "JOB_STARTED", "JOB_FINISHED");
    auto silent = submit (0);
    EXPECT_EQ (mListener.mNames, juce::StringArray { "JOB_STARTED" }) << "posted on the message thread: delivered at once";

    ASSERT_TRUE (withMessages->started.wait (5000));
    // Three periods give the timer several chances to report the job wrongly while it still runs.
    qrvRunMessageLoopFor (3 * QRVThreadPoolManager::HOUSEKEEPING_PERIOD_MS);
    EXPECT_EQ (mListener.mNames, juce::StringArray { "JOB_STARTED" }) << "finished while still running";
    EXPECT_TRUE (mManager->isTimerRunning());

    withMessages->release.signal();
    silent->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_EQ (mListener.mNames, (juce::StringArray { "JOB_STARTED", "JOB_FINISHED" }));
    EXPECT_TRUE (withMessages->destroyed);
    EXPECT_TRUE (silent->destroyed);
}

TEST_F (ThreadPoolManager, JobsSubmittedFromAnotherThreadRunAndReportOnTheMessageThread)
{
    std::shared_ptr<JobProbe> probe;
    // `probe` is written on the worker and read only after the join. No message loop has run by
    // then, so the start message must still be queued.
    std::thread worker ([&] { probe = submit (2, "JOB_STARTED", "JOB_FINISHED"); });
    worker.join();
    EXPECT_EQ (mListener.mNames.size(), 0) << "a post from another thread is queued";

    ASSERT_TRUE (probe->started.wait (5000));
    probe->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_EQ (mListener.mNames, (juce::StringArray { "JOB_STARTED", "JOB_FINISHED" }));
    EXPECT_TRUE (probe->destroyedOnMessageThread);
}

TEST_F (ThreadPoolManager, InstancesShareTheProcessPoolsAndStartNoThreadsOfTheirOwn)
{
    // The process's pool of type 0 exists after the first job of the type.
    auto first = submit (0);
    ASSERT_TRUE (first->started.wait (5000));
    first->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    // Taken when the pool of type 0 exists and is idle; from here on a rise means that an instance
    // started threads of its own.
    const int threadsWithPool = qrvCountProcessThreads();

    // A manager that runs no job starts no thread, and one whose jobs find their pool neither.
    {
        auto idle = std::make_unique<QRVThreadPoolManager> (&mLocator);
        EXPECT_EQ (qrvCountProcessThreads(), threadsWithPool);
    }
    EXPECT_EQ (qrvCountProcessThreads(), threadsWithPool);

    std::vector<std::shared_ptr<JobProbe>> probes;
    auto other = std::make_unique<QRVThreadPoolManager> (&mLocator);
    // Two each: a pool of type 0 has at least four threads, so all of them run at once.
    for (int i = 0; i < 2; ++i)
    {
        // Jobs of `other` land at the even indices of `probes`, those of the fixture's manager at
        // the odd ones; the checks after the reset rely on that.
        auto probe = std::make_shared<JobProbe>();
        other->processJob (std::make_shared<GatedJob> (probe, 0), {}, {});
        probes.push_back (probe);
        probes.push_back (submit (0));
    }
    for (auto& probe : probes)
        ASSERT_TRUE (probe->started.wait (5000));
    EXPECT_EQ (qrvCountProcessThreads(), threadsWithPool) << "four jobs of two instances on the one pool";
    EXPECT_EQ (other->getNumPoolThreads (0), expectedThreads (0));

    // The other instance goes: its jobs are stopped, this one's keep running on the same pool.
    other.reset();
    for (size_t i = 0; i < probes.size(); i += 2)
    {
        // No message loop has run since the reset, so the departing manager itself must have
        // stopped and released its jobs.
        EXPECT_TRUE (probes[i]->destroyed) << "the departed instance's job " << i;
        EXPECT_FALSE (probes[i + 1]->sawExitRequest) << "this instance's job " << i + 1 << " was stopped too";
        EXPECT_FALSE (probes[i + 1]->finished);
    }

    for (auto& probe : probes)
        probe->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_EQ (qrvCountProcessThreads(), threadsWithPool);
}

TEST_F (ThreadPoolManager, ContainsJobOnlyWhileAPoolHoldsIt)
{
    auto probe = std::make_shared<JobProbe>();
    auto job = std::make_shared<GatedJob> (probe);
    EXPECT_FALSE (mManager->containsJob (job)) << "never submitted";
    EXPECT_FALSE (mManager->containsJob (nullptr));

    mManager->processJob (job, {}, {});
    EXPECT_TRUE (mManager->containsJob (job));
    ASSERT_TRUE (probe->started.wait (5000));
    EXPECT_TRUE (mManager->containsJob (job));

    probe->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_FALSE (mManager->containsJob (job));
    EXPECT_FALSE (probe->destroyed) << "the submitter still holds it";
}

TEST_F (ThreadPoolManager, AnyActiveJobsMatchingTypeCountsRunningJobsOfThatClassOnly)
{
    EXPECT_FALSE (mManager->anyActiveJobsMatchingType<GatedJob>());

    auto probe = std::make_shared<JobProbe>();
    mManager->processJob (std::make_shared<GatedJob> (probe), {}, {});
    ASSERT_TRUE (probe->started.wait (5000));
    EXPECT_TRUE (mManager->anyActiveJobsMatchingType<GatedJob>());
    // A DownloadJob is also a GatedJob but not the reverse, so the running plain job must not
    // count here.
    EXPECT_FALSE (mManager->anyActiveJobsMatchingType<DownloadJob>());

    auto download = std::make_shared<JobProbe>();
    mManager->processJob (std::make_shared<DownloadJob> (download), {}, {});
    ASSERT_TRUE (download->started.wait (5000));
    EXPECT_TRUE (mManager->anyActiveJobsMatchingType<DownloadJob>());

    // Finished but not yet let go of: no longer active.
    download->release.signal();
    // `finished` is set just before runJob returns; the second wait covers the short time until
    // the manager no longer counts the job as active.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return download->finished.load(); }));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mManager->anyActiveJobsMatchingType<DownloadJob>(); }));

    probe->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_FALSE (mManager->anyActiveJobsMatchingType<GatedJob>());
}

TEST_F (ThreadPoolManager, RemoveJobsTakesQueuedAndRunningJobsOutOfTheirPool)
{
    // Every thread of a type 5 pool busy, so that one more job has to wait in the queue.
    std::vector<std::shared_ptr<JobProbe>> probes;
    // The test keeps its own pointers, since it has to name the jobs to removeJobs and containsJob
    // later.
    std::vector<std::shared_ptr<QRVThreadPoolJobBase>> running;
    for (int i = 0; i < expectedThreads (5); ++i)
    {
        probes.push_back (std::make_shared<JobProbe>());
        running.push_back (std::make_shared<GatedJob> (probes.back(), 5));
        // Only the first of these jobs has a finish message, so together with the queued one
        // exactly two can arrive.
        mManager->processJob (running.back(), {}, i == 0 ? "JOB_FINISHED" : "");
    }
    for (auto& probe : probes)
        ASSERT_TRUE (probe->started.wait (5000));

    auto queuedProbe = std::make_shared<JobProbe>();
    std::shared_ptr<QRVThreadPoolJobBase> queued = std::make_shared<GatedJob> (queuedProbe, 5);
    mManager->processJob (queued, {}, "JOB_FINISHED");

    mManager->removeJobs (3, { queued }, 0);
    EXPECT_TRUE (mManager->containsJob (queued)) << "a type without a pool: nothing happens";

    // The queued job has to go before a running one does: a freed thread would otherwise pick it
    // up. A timeout of 0 is enough, as it has not started.
    mManager->removeJobs (5, { queued }, 0);
    EXPECT_FALSE (mManager->containsJob (queued));

    // A running job is asked to exit and waited for, here for up to 5000 ms; a cooperative job
    // notices within about 2 ms.
    mManager->removeJobs (5, { running[0] }, 5000);
    EXPECT_TRUE (probes[0]->sawExitRequest);
    EXPECT_TRUE (probes[0]->finished);
    EXPECT_FALSE (mManager->containsJob (running[0]));

    // Removal counts as an end, so both jobs still report, unlike jobs ended by stopAllJobs or by
    // shutdown.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return mListener.mNames.size() == 2; }));
    EXPECT_EQ (mListener.mNames, (juce::StringArray { "JOB_FINISHED", "JOB_FINISHED" }));
    EXPECT_FALSE (queuedProbe->started.wait (0)) << "a removed queued job never runs";

    for (size_t i = 1; i < probes.size(); ++i)
    {
        EXPECT_FALSE (probes[i]->sawExitRequest) << "only listed jobs are removed";
        probes[i]->release.signal();
    }
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_EQ (mListener.mNames.size(), 2);
}

TEST_F (ThreadPoolManager, ShutdownStopsARunningJobAndLetsGoOfItWithoutFinishMessages)
{
    auto probe = submit (0, {}, "JOB_FINISHED");
    auto runningOnOtherPool = submit (1, {}, "JOB_FINISHED");
    ASSERT_TRUE (probe->started.wait (5000));
    ASSERT_TRUE (runningOnOtherPool->started.wait (5000));

    // Cleared first, so the locator is not left pointing to a destroyed manager.
    mLocator.setThreadPoolManager (nullptr);
    mManager.reset();

    EXPECT_TRUE (probe->sawExitRequest);
    EXPECT_TRUE (probe->finished);
    EXPECT_TRUE (probe->destroyed);
    EXPECT_TRUE (runningOnOtherPool->destroyed);
    // Gives a queued finish message or a late tick the chance to arrive before the list is
    // checked.
    qrvRunMessageLoopFor (3 * QRVThreadPoolManager::HOUSEKEEPING_PERIOD_MS);
    EXPECT_EQ (mListener.mNames.size(), 0);
}

TEST_F (ThreadPoolManager, StopAllJobsDropsFinishedJobsSilentlyAndKeepsGoing)
{
    // Finished, but no tick has let go of it yet.
    auto finished = submit (0, {}, "JOB_FINISHED");
    finished->release.signal();
    // Sleeping instead of running the message loop keeps the timer from ticking, so the manager
    // still holds the finished job.
    while (! finished->finished)
        juce::Thread::sleep (1);

    mManager->stopAllJobs();
    EXPECT_TRUE (finished->destroyed);

    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_EQ (mListener.mNames.size(), 0);

    // The manager still takes work afterwards.
    auto next = submit (0, {}, "JOB_FINISHED");
    next->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_EQ (mListener.mNames, juce::StringArray { "JOB_FINISHED" });
}

TEST_F (ThreadPoolManager, StopAllJobsNeverDeletesAJobThatItsPoolStillRuns)
{
    auto stubborn = submit (0, {}, "JOB_FINISHED", GatedJob::Manner::stubborn);
    ASSERT_TRUE (stubborn->started.wait (5000));

    mManager->stopAllJobs(); // waits the full 5.5 s for a job that does not listen

    EXPECT_TRUE (stubborn->sawExitRequest);
    EXPECT_FALSE (stubborn->finished);
    // The job gives up only after 20 s, so when the 5.5 s are over it is still in runJob and using
    // its members; deleting it now would pull them away.
    EXPECT_FALSE (stubborn->destroyed) << "deleted while its worker still runs it";

    stubborn->release.signal();
    ASSERT_TRUE (runUntilManagerIsIdle());
    EXPECT_TRUE (stubborn->destroyed);
    EXPECT_TRUE (stubborn->destroyedOnMessageThread);
    EXPECT_EQ (mListener.mNames.size(), 0) << "a stopped job reports no finish";
}

TEST_F (ThreadPoolManager, InvalidJobsAreRejectedWithALogLine)
{
    QRVTestLogCapture log;
    auto probe = std::make_shared<JobProbe>();
    // Types 0 and 5 are accepted in the tests above, so 6 and -1 are the nearest values outside
    // the range.
    mManager->processJob (std::make_shared<GatedJob> (probe, 6), "JOB_STARTED", "JOB_FINISHED");
    mManager->processJob (std::make_shared<GatedJob> (probe, -1), {}, {});
    mManager->processJob (nullptr, "JOB_STARTED", {});

    EXPECT_EQ (log.countLinesContaining ("invalid pool type 6."), 1);
    EXPECT_EQ (log.countLinesContaining ("invalid pool type -1."), 1);
    EXPECT_EQ (log.countLinesContaining ("ignored a null job."), 1);
    // 50 ms would be ample for a wrongly accepted job to start.
    EXPECT_FALSE (probe->started.wait (50));
    EXPECT_TRUE (probe->destroyed) << "a rejected job is not kept";
    EXPECT_FALSE (mManager->isTimerRunning());
    // No start message may go out although names were given, so a job has to be checked before its
    // start is announced.
    EXPECT_EQ (mListener.mNames.size(), 0);
    // An unknown type with an empty list must simply return.
    mManager->removeJobs (9, {}, 0);
}

} // namespace
} // namespace QRVThreadPoolManagerTest
