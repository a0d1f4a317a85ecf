#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"

#include <array>
#include <atomic>
#include <juce_events/juce_events.h>

/** Runs the instance's background jobs, one juce::ThreadPool per job type, each created by the
    first job of its type and deleted again at the first housekeeping tick that finds it idle.

    Notes:
    - Every submitted job stays referenced here until a tick (message thread) sees that no pool
      holds it any more, so the manager never deletes a job on a worker thread, nor one that a
      worker still runs.
    - Lock order: mJobLock before a pool's own lock. Waits for running jobs happen outside
      mJobLock, so a running job may still submit work or ask about jobs meanwhile.
    - Start and finish messages are posted while mJobLock is held. */
class QRVThreadPoolManager : public QRVThreadPoolManagerInterface,
                             public QRVProcessorAccess,
                             public juce::Timer
{
public:
    static constexpr int NUM_POOL_TYPES = 6;
    static constexpr int HOUSEKEEPING_PERIOD_MS = 100;
    static constexpr int STOP_ALL_JOBS_TIMEOUT_MS = 5500;

    explicit QRVThreadPoolManager (QRVProcessorInterface* processorInterface);
    /** Stops all jobs, then deletes the pools (stopping their threads), and only then lets go of
        the jobs. */
    ~QRVThreadPoolManager() override;

    //==============================================================================
    void processJob (std::shared_ptr<QRVThreadPoolJobBase> job,
                     const juce::String& startMessage,
                     const juce::String& finishMessage) override;
    void stopAllJobs() override;

    /** Message thread, when the instance goes away and its jobs no longer reach it: drops the
        queued jobs, asks the running ones to stop, and hands the pools with them to
        QRVThreadPoolRetirement, which deletes them off the message thread. Never waits for a job. */
    void releaseRunningJobs();
    bool containsJob (const std::shared_ptr<QRVThreadPoolJobBase>& job) override;
    void removeJobs (QRVThreadPoolType type,
                     const std::vector<std::shared_ptr<QRVThreadPoolJobBase>>& jobs,
                     int timeoutMilliseconds) override;

    /** Housekeeping, every 100 ms on the message thread while there is work: lets go of jobs that
        left their pools (posting their finish messages) and deletes idle pools. */
    void timerCallback() override;

    //==============================================================================
    /** Threads of a pool of this type on a machine with this many logical CPUs: at most 8, and
        at least 4 for type 0 or 1 for the others. */
    static int getNumThreadsForPoolType (QRVThreadPoolType type, int numLogicalCpus) noexcept;

    /** Threads of the current pool of this type; 0 while there is none. */
    int getNumPoolThreads (QRVThreadPoolType type) const;

protected:
    bool _anyPendingJobMatches (const std::function<bool (const QRVThreadPoolJobBase&)>& predicate) override;

private:
    struct PendingJob
    {
        std::shared_ptr<QRVThreadPoolJobBase> mJob;
        juce::String mFinishMessage;
    };

    using PoolPointers = std::array<juce::ThreadPool*, NUM_POOL_TYPES>;

    /** Under mJobLock: the current pools, which no tick deletes until _endPoolWait. */
    PoolPointers _beginPoolWait();
    void _endPoolWait() noexcept;
    void _postMessage (const juce::String& name);

    std::vector<PendingJob> mPendingJobs;
    juce::CriticalSection mJobLock;
    std::array<std::unique_ptr<juce::ThreadPool>, NUM_POOL_TYPES> mPools;
    /** Waits for running jobs in progress outside mJobLock; ticks keep every pool meanwhile. */
    std::atomic<int> mNumPoolWaits { 0 };

    JUCE_DECLARE_NON_COPYABLE (QRVThreadPoolManager)
};
