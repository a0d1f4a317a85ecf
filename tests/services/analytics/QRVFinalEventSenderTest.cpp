#include "services/analytics/QRVFinalEventSender.h"
#include "services/requests/QRVRequestBase.h"
#include "support/QRVLoopbackHttpServer.h"
#include "support/QRVTestEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// The sender of the last events is joined when the library goes (static destruction): a host that
// quits, or unloads the plug-in, while the backend stalls must not wait for it. A child process
// (this test program, running only the child's test) sends one event and ends once the parent has
// let it; the parent serves the backend on loopback, lets the child end when the event has reached
// the server, and times the child's end.

namespace QRVFinalEventSenderTest
{
namespace
{

namespace
{
    constexpr const char* addressVariable = "TIRAVO_TEST_FINAL_EVENT_ADDRESS";
    /** The descriptor the child reads its leave to end from. */
    constexpr const char* leaveVariable = "TIRAVO_TEST_FINAL_EVENT_LEAVE_FD";
    constexpr const char* childTest = "QRVFinalEventSenderChild.DISABLED_SendsOneEventAndEnds";

    using Reply = QRVLoopbackHttpServer::Reply;

    /** A pipe whose reading end a child process inherits: the child waits on it until the parent
        gives its leave (or goes, which closes the writing end). */
    class LeaveToEnd
    {
    public:
        LeaveToEnd()
        {
            // Only the reading end passes to a child: one that held the writing end too would
            // never see it close.
            if (pipe2 (mEnds, O_CLOEXEC) == 0)
                fcntl (mEnds[0], F_SETFD, 0);
        }

        ~LeaveToEnd()
        {
            for (const auto end : mEnds)
                if (end >= 0)
                    close (end);
        }

        int getChildEnd() const { return mEnds[0]; }

        void give() const
        {
            const char leave = 1;
            ASSERT_EQ (write (mEnds[1], &leave, 1), 1);
        }

        /** In the child: waits for the leave; false when the parent went without giving it. */
        static bool waitFor (int fd)
        {
            char leave = 0;
            for (;;)
            {
                const auto numRead = read (fd, &leave, 1);
                if (numRead == 1)
                    return true;
                if (numRead < 0 && errno == EINTR)
                    continue;
                return false;
            }
        }

    private:
        int mEnds[2] { -1, -1 };
    };
}

// Only as the child of the test below (it is disabled in ordinary runs).
TEST (QRVFinalEventSenderChild, DISABLED_SendsOneEventAndEnds)
{
    const auto* address = std::getenv (addressVariable);
    ASSERT_NE (address, nullptr);

    auto request = std::make_shared<QRVRequestBase> ("Final Event", nullptr);
    request->url = address;
    request->usePost = true;
    request->postBody = R"({"event_name":"v3_session_end"})";
    const auto* leave = std::getenv (leaveVariable);
    ASSERT_NE (leave, nullptr);

    QRVFinalEventSender::send (request);

    // In flight when the process ends: the parent gives its leave only once its server holds the
    // request. No wait of a fixed time promises that: the sender loads libcurl before it connects,
    // which a busy machine can keep longer than any such wait, and an end before the connection
    // cancels the event unsent.
    EXPECT_TRUE (LeaveToEnd::waitFor (juce::String (leave).getIntValue()));
}

TEST (QRVFinalEventSender, AProcessEndsAtOnceWhileItsLastEventIsStalled)
{
    Reply stall;
    stall.stall = true;
    Reply oneByteASecond;
    oneByteASecond.body = juce::String::repeatedString ("b", 60);
    oneByteASecond.dribbleBytes = 1;
    oneByteASecond.dribbleIntervalMs = 1000;

    struct Case { const char* name; std::vector<Reply> script; size_t requests; };
    for (const auto& c : { Case { "no answer", { stall }, 1 },
                           Case { "one byte a second", { oneByteASecond }, 1 },
                           Case { "redirect, then no answer", { Reply::redirectTo ("/api/v2/events/again"), stall }, 2 } })
    {
        QRVLoopbackHttpServer server;
        server.queueReplies (c.script);
        const QRVScopedEnvironmentVariable address (addressVariable, server.getBaseAddress() + "/api/v2/events");
        // The child's end is timed: its leak check (the parent's covers the same code) stays out.
        const auto* asanOptions = std::getenv ("ASAN_OPTIONS");
        const QRVScopedEnvironmentVariable noLeakCheck ("ASAN_OPTIONS", juce::String (asanOptions != nullptr ? asanOptions : "") + ":detect_leaks=0");
        const LeaveToEnd leaveToEnd;
        ASSERT_GE (leaveToEnd.getChildEnd(), 0) << c.name;
        const QRVScopedEnvironmentVariable leave (leaveVariable, juce::String (leaveToEnd.getChildEnd()));

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                      juce::String ("--gtest_filter=") + childTest, "--gtest_also_run_disabled_tests" },
                                  0)) << c.name;
        ASSERT_TRUE (server.waitForRequests (c.requests, qrvHangGuardMs)) << c.name;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        leaveToEnd.give();

        // It used to take the connection's time-outs: 11 s without an answer, more after a redirect.
        ASSERT_TRUE (child.waitForProcessToFinish (qrvHangGuardMs)) << c.name;
        const auto endMs = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_EQ (child.getExitCode(), 0u) << c.name;
        EXPECT_LT (endMs, 2000.0) << c.name;
        EXPECT_EQ (server.getRequests().front().method, "POST") << c.name;
    }
}

} // namespace
} // namespace QRVFinalEventSenderTest
