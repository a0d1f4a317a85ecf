#include "core/threads/QRVThreadPoolRetirement.h"

#include "core/threads/QRVSharedThreadPools.h"

QRVThreadPoolRetirement::QRVThreadPoolRetirement()
{
    // The pools are created before this, so they are destroyed after its thread has ended.
    QRVSharedThreadPools::createStorage();
}

QRVThreadPoolRetirement& QRVThreadPoolRetirement::_instance()
{
    static QRVThreadPoolRetirement retirement;
    return retirement;
}

QRVThreadPoolRetirement::~QRVThreadPoolRetirement()
{
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mStopping = true;
    }
    mWake.notify_all();

    if (mThread.joinable())
        mThread.join();
}

void QRVThreadPoolRetirement::retire (Retired retired)
{
    auto& self = _instance();
    {
        const std::lock_guard<std::mutex> lock (self.mLock);
        self.mQueue.push_back (std::move (retired));

        if (! self.mThread.joinable())
            self.mThread = std::thread ([&self] { self._run(); });
    }
    self.mWake.notify_all();
}

void QRVThreadPoolRetirement::waitUntilIdle()
{
    auto& self = _instance();
    std::unique_lock<std::mutex> lock (self.mLock);
    self.mIdle.wait (lock, [&self] { return self.mQueue.empty() && ! self.mBusy; });
}

void QRVThreadPoolRetirement::_run()
{
    std::unique_lock<std::mutex> lock (mLock);

    for (;;)
    {
        mWake.wait (lock, [this] { return mStopping || ! mQueue.empty(); });

        // Everything queued is deleted, even when stopping.
        if (mQueue.empty())
            return;

        auto retired = std::move (mQueue.front());
        mQueue.pop_front();
        mBusy = true;
        lock.unlock();

        // A job the pools still run was asked to exit; requests end within their time-outs.
        const auto pools = QRVSharedThreadPools::getExisting();
        for (auto& job : retired.jobs)
            for (auto* pool : pools)
                if (pool != nullptr)
                    pool->waitForJobToFinish (job.get(), -1);
        retired.jobs.clear();

        lock.lock();
        mBusy = false;
        mIdle.notify_all();
    }
}
