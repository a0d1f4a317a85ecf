#include "services/analytics/QRVFinalEventSender.h"
#include "services/requests/QRVRequestBase.h"
#include "support/QRVLoopbackHttpServer.h"

#include <cstdlib>
#include <gtest/gtest.h>

// The sender of the last events is joined when the library goes (static destruction): a host that
// quits, or unloads the plug-in, while the backend stalls must not wait for it. A child process
// (this test program, running only the child's test) sends one event and ends; the parent serves
// the backend on loopback and times the child's end.

namespace QRVFinalEventSenderTest
{
namespace
{

namespace
{
    constexpr const char* addressVariable = "TIRAVO_TEST_FINAL_EVENT_ADDRESS";
    constexpr const char* childTest = "QRVFinalEventSenderChild.DISABLED_SendsOneEventAndEnds";

    using Reply = QRVLoopbackHttpServer::Reply;

    /** Sets an environment variable for the life of the object. */
    class ScopedVariable
    {
    public:
        ScopedVariable (const char* name, const juce::String& value)
            : mName (name), mHad (std::getenv (name) != nullptr), mOld (mHad ? std::getenv (name) : "")
        {
            setenv (name, value.toRawUTF8(), 1);
        }

        ~ScopedVariable()
        {
            if (mHad)
                setenv (mName, mOld.toRawUTF8(), 1);
            else
                unsetenv (mName);
        }

    private:
        const char* mName;
        const bool mHad;
        const juce::String mOld;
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
    QRVFinalEventSender::send (request);

    // In flight when the process ends.
    while (request->requestState.load() != QRVRequestBase::running)
        juce::Thread::sleep (5);
    juce::Thread::sleep (200);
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
        const ScopedVariable address (addressVariable, server.getBaseAddress() + "/api/v2/events");
        // The child's end is timed: its leak check (the parent's covers the same code) stays out.
        const auto* asanOptions = std::getenv ("ASAN_OPTIONS");
        const ScopedVariable noLeakCheck ("ASAN_OPTIONS", juce::String (asanOptions != nullptr ? asanOptions : "") + ":detect_leaks=0");

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                      juce::String ("--gtest_filter=") + childTest, "--gtest_also_run_disabled_tests" },
                                  0)) << c.name;
        ASSERT_TRUE (server.waitForRequests (c.requests, 20000)) << c.name;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // It used to take the connection's time-outs: 11 s without an answer, more after a redirect.
        ASSERT_TRUE (child.waitForProcessToFinish (20000)) << c.name;
        const auto endMs = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_EQ (child.getExitCode(), 0u) << c.name;
        EXPECT_LT (endMs, 2000.0) << c.name;
        EXPECT_EQ (server.getRequests().front().method, "POST") << c.name;
    }
}

} // namespace
} // namespace QRVFinalEventSenderTest
