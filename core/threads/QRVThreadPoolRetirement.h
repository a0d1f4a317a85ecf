#pragma once

#include "core/threads/QRVThreadPoolJobBase.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Lets go of the jobs that a departed instance left running on the process's pools
    (QRVSharedThreadPools), off the message thread and only once no pool runs them any more.

    An instance that goes away hands over its jobs once they no longer reach it: waiting for them
    would hold up the message thread for as long as a request takes. One process-wide thread waits
    instead; it is started by the first hand-over and joined when the library is unloaded (static
    destruction, before the pools go), so no code of the library runs after that.

    Threads: retire from any thread; the deletions on the retirement thread. */
class QRVThreadPoolRetirement
{
public:
    struct Retired
    {
        std::vector<std::shared_ptr<QRVThreadPoolJobBase>> jobs;
    };

    /** Queues the jobs; each is let go of once no pool holds it. Allocates. */
    static void retire (Retired retired);

    /** Waits until everything retired so far has been deleted; for tests. */
    static void waitUntilIdle();

    ~QRVThreadPoolRetirement();

private:
    QRVThreadPoolRetirement();
    static QRVThreadPoolRetirement& _instance();
    void _run();

    std::mutex mLock;
    std::condition_variable mWake, mIdle;
    std::deque<Retired> mQueue;
    bool mBusy = false;
    bool mStopping = false;
    std::thread mThread;
};
