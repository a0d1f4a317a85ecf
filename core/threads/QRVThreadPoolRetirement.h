#pragma once

#include "core/threads/QRVThreadPoolJobBase.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Deletes thread pools, and the jobs still running in them, off the message thread.

    An instance that goes away hands over its pools once their jobs no longer reach it: deleting a
    pool waits for its running jobs and joins each of its threads, which would hold up the
    message thread for tens of milliseconds. One process-wide thread does that instead, waiting
    without a time limit and killing no thread (QRVThreadPoolStopper); it is
    started by the first hand-over and joined when the library is unloaded (static destruction),
    so no code of the library runs after that.

    Threads: retire from any thread; the deletions on the retirement thread. */
class QRVThreadPoolRetirement
{
public:
    struct Retired
    {
        std::vector<std::unique_ptr<juce::ThreadPool>> pools;
        std::vector<std::shared_ptr<QRVThreadPoolJobBase>> jobs;
    };

    /** Queues the pools and jobs for deletion, pools first (their threads may still run the
        jobs). Allocates. */
    static void retire (Retired retired);

    /** Waits until everything retired so far has been deleted; for tests. */
    static void waitUntilIdle();

    ~QRVThreadPoolRetirement();

private:
    QRVThreadPoolRetirement() = default;
    static QRVThreadPoolRetirement& _instance();
    void _run();

    std::mutex mLock;
    std::condition_variable mWake, mIdle;
    std::deque<Retired> mQueue;
    bool mBusy = false;
    bool mStopping = false;
    std::thread mThread;
};
