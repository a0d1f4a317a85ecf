#pragma once

#include "services/requests/QRVRequestBase.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

/** Sends the usage events that an instance queues as it goes away (the end of its session).

    The instance's own pools drop their queued jobs and stop their running ones when the instance
    is destroyed, so an event queued there at that moment would never leave. One process-wide
    thread sends these instead, one after another, each bounded by the request's deadline; it is
    started by the first event and joined when the library is unloaded (static destruction), when
    events not yet begun are dropped and the one under way is cancelled (QRVRequestBase::cancel),
    so that unloading never waits for the network. The requests reach their instance only through an owner link
    that the instance cuts, so nothing here touches an instance that is gone.

    Threads: send from any thread; the requests run on the sender's thread. */
class QRVFinalEventSender
{
public:
    /** Queues the request; it runs with processBlocking on the sender's thread. Allocates. */
    static void send (std::shared_ptr<QRVRequestBase> request);

    /** Waits until everything sent so far has run; for tests. */
    static void waitUntilIdle();

    ~QRVFinalEventSender();

private:
    QRVFinalEventSender();
    static QRVFinalEventSender& _instance();
    void _run();

    std::mutex mLock;
    std::condition_variable mWake, mIdle;
    std::deque<std::shared_ptr<QRVRequestBase>> mQueue;
    /** The request the thread runs; set and cleared under mLock. */
    std::shared_ptr<QRVRequestBase> mCurrent;
    bool mBusy = false;
    bool mStopping = false;
    std::thread mThread;
};
