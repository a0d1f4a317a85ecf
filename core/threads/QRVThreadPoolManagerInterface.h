#pragma once

#include "core/threads/QRVThreadPoolJobBase.h"
#include "core/threads/QRVThreadPoolType.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** The face of an instance's thread-pool manager, which runs background jobs on one pool per
    job type and keeps every submitted job alive until its pool has finished with it. */
class QRVThreadPoolManagerInterface
{
public:
    virtual ~QRVThreadPoolManagerInterface() = default;

    /** Queues the job on the pool of its type. A non-empty startMessage is posted on the bus at
        once, a non-empty finishMessage at the first housekeeping tick after the job has left its
        pool. Any thread. */
    virtual void processJob (std::shared_ptr<QRVThreadPoolJobBase> job,
                             const juce::String& startMessage,
                             const juce::String& finishMessage) = 0;

    /** Removes every job from every pool, waiting up to 5500 ms per pool for running jobs, and
        drops the jobs without finish messages. Message thread, or where the instance is destroyed. */
    virtual void stopAllJobs() = 0;

    /** True while a pool still holds the job, queued or running. Any thread. */
    virtual bool containsJob (const std::shared_ptr<QRVThreadPoolJobBase>& job) = 0;

    /** Removes the listed jobs from the pool of the given type: queued ones at once, running ones
        asked to exit and waited for at most timeoutMilliseconds. Their finish messages follow at
        the next tick. Nothing happens without a pool of that type. */
    virtual void removeJobs (QRVThreadPoolType type,
                             const std::vector<std::shared_ptr<QRVThreadPoolJobBase>>& jobs,
                             int timeoutMilliseconds) = 0;

    /** True when a pending job of class JobType is running right now (a queued one does not count). */
    template <typename JobType>
    bool anyActiveJobsMatchingType()
    {
        return _anyPendingJobMatches ([] (const QRVThreadPoolJobBase& job)
        {
            return job.isRunning() && dynamic_cast<const JobType*> (&job) != nullptr;
        });
    }

protected:
    /** Asks the predicate about each pending job, under the job lock; true at the first match. */
    virtual bool _anyPendingJobMatches (const std::function<bool (const QRVThreadPoolJobBase&)>& predicate) = 0;
};
