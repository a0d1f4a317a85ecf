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
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&timer] { return timer.mCalls > 3; }));

        std::atomic<bool> held { false }, callsDuringHold { false }, done { false };
        std::thread holder ([&]
        {
            const QRVMessageThreadHold hold (5000);
            held = hold.isHeld();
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

    TEST (QRVMessageThreadHold, AMessageThreadThatWaitsForTheHolderIsGivenUpOnAfterTheTimeout)
    {
        // The message thread (this one) joins the holder without dispatching: it can never grant it.
        bool held = true;
        double waited = 0.0;
        std::thread holder ([&]
        {
            const auto start = std::chrono::steady_clock::now();
            const QRVMessageThreadHold hold (150);
            waited = millisecondsSince (start);
            held = hold.isHeld();
        });
        holder.join();

        EXPECT_FALSE (held);
        EXPECT_GE (waited, 140.0);
        EXPECT_LT (waited, 5000.0);

        // The abandoned request does no harm when the loop runs again.
        qrvRunMessageLoopFor (50);
        CountingTimer timer;
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&timer] { return timer.mCalls > 2; }));
    }

    TEST (QRVMessageThreadHold, OnTheMessageThreadItHoldsNothingAndDoesNotWait)
    {
        const auto start = std::chrono::steady_clock::now();
        const QRVMessageThreadHold hold (5000);
        EXPECT_FALSE (hold.isHeld());
        EXPECT_LT (millisecondsSince (start), 1000.0);
    }
}
}
