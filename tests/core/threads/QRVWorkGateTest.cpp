#include "core/threads/QRVWorkGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace QRVWorkGateTest
{
namespace
{

// The gate that an instance closes before it goes: work under way on one thread ends before a
// close on another returns; no work starts after it; closing on the message thread never waits.

TEST (WorkGateTsan, ClosingOnAnotherThreadWaitsForTheWorkUnderWayAndStopsLaterWork)
{
    QRVWorkGate gate;
    std::atomic<bool> started { false }, release { false }, workEnded { false }, closeReturned { false };
    bool endedBeforeClose = false;

    std::thread worker ([&]
    {
        gate.run ([&]
        {
            started = true;
            while (! release)
                std::this_thread::yield();
            workEnded = true;
        });
    });
    while (! started)
        std::this_thread::yield();

    std::thread closer ([&]
    {
        gate.close();
        endedBeforeClose = workEnded.load();
        closeReturned = true;
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (closeReturned.load()) << "close returned while work was under way";
    release = true;
    worker.join();
    closer.join();

    EXPECT_TRUE (endedBeforeClose);
    EXPECT_TRUE (gate.isClosed());
    EXPECT_FALSE (gate.run ([] { ADD_FAILURE() << "work ran after the gate closed"; }));
}

TEST (WorkGate, ClosingOnTheMessageThreadReturnsAtOnceEvenFromInsideWork)
{
    QRVWorkGate gate;
    EXPECT_TRUE (gate.run ([&gate] { gate.close(); }));
    EXPECT_TRUE (gate.isClosed());
    EXPECT_FALSE (gate.run ([] {}));
}

} // namespace
} // namespace QRVWorkGateTest
