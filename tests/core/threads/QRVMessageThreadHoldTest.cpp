/*
 * Checks that a scoped hold taken on another thread keeps the message thread from running
 * callbacks until it ends. The test's own thread is the message thread, so it keeps dispatching
 * while a helper thread takes the hold, and results come back through atomics. Two further cases
 * expect isHeld() to be false and no long wait: a thread that already has the juce message manager
 * lock, and the message thread itself.
 */
#include "core/threads/QRVMessageThreadHold.h"
#include "support/QRVTestEnvironment.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace QRVMessageThreadHoldTest
{
namespace
{
    /** Counts its callbacks, which run on the message thread every millisecond. */
    struct CountingTimer : juce::Timer
    {
        CountingTimer() { startTimer (1); }
        ~CountingTimer() override { stopTimer(); }
        void timerCallback() override { ++mCalls; }
        std::atomic<int> mCalls { 0 };
    };

    double millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    TEST (QRVMessageThreadHold, WhileAnotherThreadHoldsItNoTimerOfTheMessageThreadRuns)
    {
        CountingTimer timer;
        // The timer must be seen ticking first; otherwise a count that stands still during the
        // hold would prove nothing.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&timer] { return timer.mCalls > 3; }));

        std::atomic<bool> held { false }, callsDuringHold { false }, done { false };
        std::thread holder ([&]
        {
            const QRVMessageThreadHold hold;
            held = hold.isHeld();
            // Read after the hold is granted, so callbacks up to then do not count. The 60 ms
            // below would leave room for dozens of ticks of the 1 ms timer.
            const int before = timer.mCalls;
            std::this_thread::sleep_for (std::chrono::milliseconds (60));
            callsDuringHold = timer.mCalls != before;
            done = true;
        });

        ASSERT_TRUE (qrvRunMessageLoopUntil ([&done] { return done.load(); }));
        holder.join();
        EXPECT_TRUE (held);
        EXPECT_FALSE (callsDuringHold) << "a timer callback ran while the message thread was held";

        const int after = timer.mCalls;
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return timer.mCalls > after; })) << "the timer runs again once released";
    }

    TEST (QRVMessageThreadHold, WaitsWithoutLimitForACallbackUnderWayToEnd)
    {
        // A callback that keeps the message thread longer than any bound a hold could have had:
        // the holder waits for it to end, however long, and never runs beside it.
        std::atomic<bool> inCallback { false }, callbackEnded { false };
        juce::MessageManager::callAsync ([&]
        {
            inCallback = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1500));
            callbackEnded = true;
        });

        std::atomic<bool> held { false }, endedBeforeHeld { false }, done { false };
        std::atomic<double> waited { 0.0 };
        std::thread holder ([&]
        {
            // Waiting for the callback to start makes sure the hold is asked for while it runs.
            // Nearly 1500 ms then remain, well above the 1000 ms expected below.
            while (! inCallback.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            const auto start = std::chrono::steady_clock::now();
            const QRVMessageThreadHold hold;
            waited = millisecondsSince (start);
            held = hold.isHeld();
            endedBeforeHeld = callbackEnded.load();
            done = true;
        });

        ASSERT_TRUE (qrvRunMessageLoopUntil ([&done] { return done.load(); }, 20000));
        holder.join();
        EXPECT_TRUE (held);
        EXPECT_TRUE (endedBeforeHeld) << "the hold was granted while a callback ran";
        EXPECT_GE (waited.load(), 1000.0);
    }

    TEST (QRVMessageThreadHold, AThreadThatHoldsTheMessageManagerLockOwnsTheMessageThreadAlready)
    {
        // The message thread (this one) waits for the thread that holds the lock: a hold taken
        // there must not wait for it, and needs not, since no message runs meanwhile.
        std::atomic<bool> held { true };
        // A negative value means not measured yet and keeps the dispatch loop below going. `held`
        // is written after `waited`, so it is read only once the thread is joined.
        std::atomic<double> waited { -1.0 };
        std::thread holder ([&]
        {
            const juce::MessageManagerLock lock;
            // The clock starts after the lock is taken, so the wait for the lock itself is not
            // counted.
            const auto start = std::chrono::steady_clock::now();
            const QRVMessageThreadHold hold;
            waited = millisecondsSince (start);
            held = hold.isHeld();
        });

        while (waited.load() < 0.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        holder.join();

        EXPECT_FALSE (held.load());
        EXPECT_LT (waited.load(), 1000.0);

        CountingTimer timer;
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&timer] { return timer.mCalls > 2; }));
    }

    TEST (QRVMessageThreadHold, OnTheMessageThreadItHoldsNothingAndDoesNotWait)
    {
        const auto start = std::chrono::steady_clock::now();
        // Waiting here would be the message thread waiting for itself, which could not end.
        const QRVMessageThreadHold hold;
        EXPECT_FALSE (hold.isHeld());
        EXPECT_LT (millisecondsSince (start), 1000.0);
    }
}
}
