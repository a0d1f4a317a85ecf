#include "core/threads/QRVWorkGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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

TEST (WorkGateTsan, AGateClosedAndFreedAsItsWorkEndsIsNotTouchedAfterwards)
{
    // The owner closes the gate on its own thread just as the work ends, and frees it as soon as
    // close returns: the ending work must not touch the gate after close could return. The owner
    // is not the message thread (this test's main thread), where close would not wait at all.
    for (int round = 0; round < 2000; ++round)
    {
        auto gate = std::make_unique<QRVWorkGate>();
        std::atomic<bool> ending { false };

        std::thread worker ([&ending, g = gate.get()]
        {
            g->run ([&] { ending = true; });
        });

        std::thread owner ([&ending, &gate]
        {
            while (! ending)
                std::this_thread::yield();

            gate->close();
            gate.reset();
        });

        owner.join();
        worker.join();
    }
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
