#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVSharedThreadPools.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"

#include <array>
#include <atomic>
#include <juce_events/juce_events.h>

/** Runs the instance's background jobs on the process's pools, one juce::ThreadPool per job type
    (QRVSharedThreadPools), each created with its threads by the first job of its type in the
    process: an instance whose jobs find their pools there starts no thread.

    Notes:
    - Every submitted job stays referenced here until a tick (message thread) sees that no pool
      holds it any more, so the manager never deletes a job on a worker thread, nor one that a
      worker still runs.
    - What the manager removes, stops or waits for is its own jobs only, never another instance's.
    - Lock order: mJobLock before a pool's own lock. Waits for running jobs happen outside
      mJobLock, so a running job may still submit work or ask about jobs meanwhile.
    - Start and finish messages are posted while mJobLock is held. */
class QRVThreadPoolManager : public QRVThreadPoolManagerInterface,
                             public QRVProcessorAccess,
                             public juce::Timer
{
public:
    static constexpr int NUM_POOL_TYPES = QRVSharedThreadPools::NUM_POOL_TYPES;
    static constexpr int HOUSEKEEPING_PERIOD_MS = 100;
    static constexpr int STOP_ALL_JOBS_TIMEOUT_MS = 5500;

    explicit QRVThreadPoolManager (QRVProcessorInterface* processorInterface);
    /** Stops the instance's jobs; one that ignored every request to exit is handed to
        QRVThreadPoolRetirement, which lets go of it once its pool has. */
    ~QRVThreadPoolManager() override;

    //==============================================================================
    void processJob (std::shared_ptr<QRVThreadPoolJobBase> job,
                     const juce::String& startMessage,
                     const juce::String& finishMessage) override;
    void stopAllJobs() override;

    /** Message thread, when the instance goes away and its jobs no longer reach it: drops its
        queued jobs, asks its running ones to stop, and hands them to QRVThreadPoolRetirement,
        which lets go of them off the message thread once they have ended. Never waits for a job. */
    void releaseRunningJobs();
    bool containsJob (const std::shared_ptr<QRVThreadPoolJobBase>& job) override;
    void removeJobs (QRVThreadPoolType type,
                     const std::vector<std::shared_ptr<QRVThreadPoolJobBase>>& jobs,
                     int timeoutMilliseconds) override;

    /** Housekeeping, every 100 ms on the message thread while there is work: lets go of jobs that
        left their pools (posting their finish messages). */
    void timerCallback() override;

    //==============================================================================
    /** Threads of a pool of this type on a machine with this many logical CPUs: at most 8, and
        at least 4 for type 0 or 1 for the others. */
    static int getNumThreadsForPoolType (QRVThreadPoolType type, int numLogicalCpus) noexcept;

    /** Threads of the process's pool of this type; 0 while no job of the type has run. */
    int getNumPoolThreads (QRVThreadPoolType type) const;

protected:
    bool _anyPendingJobMatches (const std::function<bool (const QRVThreadPoolJobBase&)>& predicate) override;

private:
    struct PendingJob
    {
        std::shared_ptr<QRVThreadPoolJobBase> mJob;
        juce::String mFinishMessage;
    };

    /** Under mJobLock: the jobs this instance has handed to the pools. */
    std::vector<std::shared_ptr<QRVThreadPoolJobBase>> _ownJobs();
    void _postMessage (const juce::String& name);

    std::vector<PendingJob> mPendingJobs;
    juce::CriticalSection mJobLock;

    JUCE_DECLARE_NON_COPYABLE (QRVThreadPoolManager)
};
