#include "services/analytics/QRVFinalEventSender.h"

QRVFinalEventSender::QRVFinalEventSender()
{
    // The sender's thread asks JUCE which job it runs in (juce::Thread::getCurrentThread) until
    // it is joined, at static destruction: JUCE's record of the current thread is made first, so
    // that it is destroyed after this.
    juce::Thread::getCurrentThread();
}

QRVFinalEventSender& QRVFinalEventSender::_instance()
{
    static QRVFinalEventSender sender;
    return sender;
}

QRVFinalEventSender::~QRVFinalEventSender()
{
    {
        // The library is going (static destruction): the event under way is dropped, not waited
        // for, so that a stalled backend never holds the host.
        const std::lock_guard<std::mutex> lock (mLock);
        mStopping = true;
        mQueue.clear();
        if (mCurrent != nullptr)
            mCurrent->cancel();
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

        mCurrent = std::move (mQueue.front());
        mQueue.pop_front();
        mBusy = true;

        const auto request = mCurrent;
        lock.unlock();
        request->processBlocking();
        lock.lock();

        mCurrent.reset();
        mBusy = false;
        if (mQueue.empty())
            mIdle.notify_all();
    }

    mBusy = false;
    mIdle.notify_all();
}
