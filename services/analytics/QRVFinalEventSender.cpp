#include "services/analytics/QRVFinalEventSender.h"

QRVFinalEventSender& QRVFinalEventSender::_instance()
{
    static QRVFinalEventSender sender;
    return sender;
}

QRVFinalEventSender::~QRVFinalEventSender()
{
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mStopping = true;
        mQueue.clear();
    }
    mWake.notify_all();

    if (mThread.joinable())
        mThread.join();
}

void QRVFinalEventSender::send (std::shared_ptr<QRVRequestBase> request)
{
    if (request == nullptr)
        return;

    auto& sender = _instance();
    {
        const std::lock_guard<std::mutex> lock (sender.mLock);
        if (sender.mStopping)
            return;

        sender.mQueue.push_back (std::move (request));
        if (! sender.mThread.joinable())
            sender.mThread = std::thread ([&sender] { sender._run(); });
    }
    sender.mWake.notify_one();
}

void QRVFinalEventSender::waitUntilIdle()
{
    auto& sender = _instance();
    std::unique_lock<std::mutex> lock (sender.mLock);
    sender.mIdle.wait (lock, [&sender] { return sender.mQueue.empty() && ! sender.mBusy; });
}

void QRVFinalEventSender::_run()
{
    std::unique_lock<std::mutex> lock (mLock);
    for (;;)
    {
        mWake.wait (lock, [this] { return mStopping || ! mQueue.empty(); });
        if (mStopping)
            break;

        auto request = std::move (mQueue.front());
        mQueue.pop_front();
        mBusy = true;

        lock.unlock();
        request->processBlocking();
        request.reset();
        lock.lock();

        mBusy = false;
        if (mQueue.empty())
            mIdle.notify_all();
    }

    mBusy = false;
    mIdle.notify_all();
}
