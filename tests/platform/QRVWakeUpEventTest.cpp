#include "platform/QRVWakeUpEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace QRVWakeUpEventTest
{
namespace
{

// A signal before the wait is kept, so the wait returns at once; several signals before one wait
// merge into one wake-up.
TEST (QRVWakeUpEvent, SignalsBeforeTheWaitAreKeptAndMerge)
{
    QRVWakeUpEvent event;
    event.signal();
    event.signal();
    event.signal();
    event.wait();

    std::atomic<bool> woke { false };
    std::thread waiter ([&] { event.wait(); woke = true; });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (woke.load()) << "the three signals made one wake-up";

    event.signal();
    waiter.join();
    EXPECT_TRUE (woke.load());
}

// Another thread's signals wake the waiter round after round; the data written before a signal
// is seen after the wake-up.
TEST (QRVWakeUpEvent, SignalFromAnotherThreadWakesTheWaiter)
{
    QRVWakeUpEvent event;
    std::atomic<int> published { 0 };
    int seen = 0;

    std::thread waiter ([&]
    {
        while (seen < 200)
        {
            event.wait();
            seen = published.load();
        }
    });

    std::thread signaller ([&]
    {
        for (int round = 1; round <= 200; ++round)
        {
            published.store (round);
            event.signal();
            if (round % 16 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    signaller.join();
    waiter.join();
    EXPECT_EQ (seen, 200);
}

} // namespace
} // namespace QRVWakeUpEventTest
