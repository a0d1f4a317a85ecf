#include "core/threads/QRVThreadPoolManager.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/threads/QRVThreadPoolRetirement.h"
#include "platform/QRVSystemInfoHelpers.h"

#include <algorithm>

namespace
{
    /** Picks the listed jobs, by address, out of a pool. */
    class ListedJobs : public juce::ThreadPool::JobSelector
    {
    public:
        explicit ListedJobs (const std::vector<std::shared_ptr<QRVThreadPoolJobBase>>& jobs) : mJobs (jobs) {}

        bool isJobSuitable (juce::ThreadPoolJob* job) override
        {
            return std::any_of (mJobs.begin(), mJobs.end(), [job] (const auto& listed) { return listed.get() == job; });
        }

    private:
        const std::vector<std::shared_ptr<QRVThreadPoolJobBase>>& mJobs;
    };
}

QRVThreadPoolManager::QRVThreadPoolManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
}

QRVThreadPoolManager::~QRVThreadPoolManager()
{
    stopTimer();
    stopAllJobs();

    // A job that ignored every request to exit still runs on a pool that other instances share:
    // it is let go of off this thread once the pool has finished with it.
    QRVThreadPoolRetirement::Retired retired;
    {
        const juce::ScopedLock lock (mJobLock);
        retired.jobs = _ownJobs();
        mPendingJobs.clear();
    }

    if (! retired.jobs.empty())
        QRVThreadPoolRetirement::retire (std::move (retired));
}

//==============================================================================
void QRVThreadPoolManager::processJob (std::shared_ptr<QRVThreadPoolJobBase> job,
                                       const juce::String& startMessage,
                                       const juce::String& finishMessage)
{
    if (job == nullptr)
    {
        QRVCoreLogSeam::write (mProcessorInterface, 4, "QRVThreadPoolManager ignored a null job.");
        return;
    }

    const auto type = job->getThreadPoolType();
    if (! juce::isPositiveAndBelow (type, NUM_POOL_TYPES))
    {
        QRVCoreLogSeam::write (mProcessorInterface, 4,
                               "QRVThreadPoolManager rejected the job \"" + job->getJobName()
                                   + "\": invalid pool type " + juce::String (type) + ".");
        return;
    }

    const juce::ScopedLock lock (mJobLock);
    mPendingJobs.push_back ({ job, finishMessage });

    if (startMessage.isNotEmpty())
        _postMessage (startMessage);

    auto& pool = QRVSharedThreadPools::getOrCreate (type, getNumThreadsForPoolType (type, QRVSystemInfoHelpers::getNumLogicalCpus()));

    // The pool only borrows the job; mPendingJobs owns it.
    pool.addJob (job.get(), false);
    startTimer (HOUSEKEEPING_PERIOD_MS);
}

void QRVThreadPoolManager::stopAllJobs()
{
    std::vector<std::shared_ptr<QRVThreadPoolJobBase>> own;
    {
        const juce::ScopedLock lock (mJobLock);
        own = _ownJobs();
    }

    // Waiting happens outside mJobLock: a running job may need it before it can end. Only this
    // instance's jobs are removed; the pools go on serving the others.
    if (! own.empty())
    {
        ListedJobs listed (own);
        for (auto* pool : QRVSharedThreadPools::getExisting())
            if (pool != nullptr)
                pool->removeAllJobs (true, STOP_ALL_JOBS_TIMEOUT_MS, &listed);
    }

    const juce::ScopedLock lock (mJobLock);

    // A job that did not end in time still runs in its pool. Keep it, silenced, until the pool
    // lets go of it (a later tick, or the retirement): dropping the last reference now would
    // delete it under its worker.
    std::vector<PendingJob> stillRunning;
    for (auto& pending : mPendingJobs)
        if (containsJob (pending.mJob))
            stillRunning.push_back ({ std::move (pending.mJob), {} });

    std::vector<PendingJob> dropped;
    std::swap (dropped, mPendingJobs);
    mPendingJobs = std::move (stillRunning);
}

void QRVThreadPoolManager::releaseRunningJobs()
{
    stopTimer();

    QRVThreadPoolRetirement::Retired retired;
    {
        const juce::ScopedLock lock (mJobLock);
        retired.jobs = _ownJobs();
        mPendingJobs.clear();

        // Queued jobs leave at once; running ones are asked to stop, and not waited for.
        if (! retired.jobs.empty())
        {
            ListedJobs listed (retired.jobs);
            for (auto* pool : QRVSharedThreadPools::getExisting())
                if (pool != nullptr)
                    pool->removeAllJobs (true, 0, &listed);
        }
    }

    if (! retired.jobs.empty())
        QRVThreadPoolRetirement::retire (std::move (retired));
}

bool QRVThreadPoolManager::containsJob (const std::shared_ptr<QRVThreadPoolJobBase>& job)
{
    if (job == nullptr)
        return false;

    const auto pools = QRVSharedThreadPools::getExisting();
    return std::any_of (pools.begin(), pools.end(), [&job] (const auto* pool)
    {
        return pool != nullptr && pool->contains (job.get());
    });
}

void QRVThreadPoolManager::removeJobs (QRVThreadPoolType type,
                                       const std::vector<std::shared_ptr<QRVThreadPoolJobBase>>& jobs,
                                       int timeoutMilliseconds)
{
    if (! juce::isPositiveAndBelow (type, NUM_POOL_TYPES))
        return;

    if (auto* pool = QRVSharedThreadPools::getExisting()[(size_t) type])
    {
        ListedJobs listed (jobs);
        pool->removeAllJobs (true, timeoutMilliseconds, &listed);
    }
}

//==============================================================================
void QRVThreadPoolManager::timerCallback()
{
    const juce::ScopedLock lock (mJobLock);

    // Walked from the last job to the first; the finish messages follow in that order.
    std::vector<PendingJob> finished;
    for (auto i = mPendingJobs.size(); i-- > 0;)
    {
        if (containsJob (mPendingJobs[i].mJob))
            continue;

        finished.push_back (std::move (mPendingJobs[i]));
        mPendingJobs.erase (mPendingJobs.begin() + (std::ptrdiff_t) i);
    }

    for (const auto& job : finished)
        if (job.mFinishMessage.isNotEmpty())
            _postMessage (job.mFinishMessage);

    if (mPendingJobs.empty())
        stopTimer();

    // `finished` lets go of its jobs here, on the message thread.
}

//==============================================================================
int QRVThreadPoolManager::getNumThreadsForPoolType (QRVThreadPoolType type, int numLogicalCpus) noexcept
{
    const int capped = juce::jmin (numLogicalCpus, 8);
    return juce::jmax (type == 0 ? 4 : 1, capped);
}

int QRVThreadPoolManager::getNumPoolThreads (QRVThreadPoolType type) const
{
    if (! juce::isPositiveAndBelow (type, NUM_POOL_TYPES))
        return 0;

    const auto* pool = QRVSharedThreadPools::getExisting()[(size_t) type];
    return pool != nullptr ? pool->getNumThreads() : 0;
}

bool QRVThreadPoolManager::_anyPendingJobMatches (const std::function<bool (const QRVThreadPoolJobBase&)>& predicate)
{
    const juce::ScopedLock lock (mJobLock);
    return std::any_of (mPendingJobs.begin(), mPendingJobs.end(), [&predicate] (const PendingJob& pending)
    {
        return predicate (*pending.mJob);
    });
}

//==============================================================================
std::vector<std::shared_ptr<QRVThreadPoolJobBase>> QRVThreadPoolManager::_ownJobs()
{
    std::vector<std::shared_ptr<QRVThreadPoolJobBase>> jobs;
    jobs.reserve (mPendingJobs.size());
    for (const auto& pending : mPendingJobs)
        jobs.push_back (pending.mJob);
    return jobs;
}

void QRVThreadPoolManager::_postMessage (const juce::String& name)
{
    if (auto* bus = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        bus->postMessage (name);
}
