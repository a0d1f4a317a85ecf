/*
 * Sends text requests to a loopback server and checks how each answer, or the lack of one, turns
 * into a status, code, text, callback and log lines. RequestAnswer builds requests whose callbacks
 * note their outcome in mCallbacks, and targets() reads back which paths mServer was asked for.
 * Replies are queued in the order they are used, so a case that leaves one behind would hand it to
 * the next request on that server. Both lists grow through a whole test: the loops that check
 * callbacks clear mCallbacks for each case, while targets() keeps the requests of earlier cases.
 */
#include "services/requests/QRVNetworkTestFixture.h"

#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "services/requests/QRVRequestBase.h"
#include "services/requests/QRVRequestType.h"
#include "support/QRVTestLogCapture.h"

#include <optional>
#include <thread>

namespace QRVRequestAnswerTest
{
namespace
{

namespace
{
    using Status = QRVRequestCompletionStatus;
    using Reply = QRVLoopbackHttpServer::Reply;

    /** A text request that takes the one retry that every request may have. */
    class RetryingRequest : public QRVRequestBase
    {
    public:
        using QRVRequestBase::QRVRequestBase;
        // Agrees to a retry whatever the response, so the limit of one retry has to come from the
        // base class; the script 500, 500, 200 checks that.
        bool shouldRetry (const QRVRequestResponse&) override { return true; }
    };

    // Sets the status and body only; tests add delays, stalls, headers or a raw statusLine to the
    // copy they get back.
    Reply reply (int statusCode, const juce::String& body = {})
    {
        Reply r;
        r.statusCode = statusCode;
        r.body = body;
        return r;
    }

    /** The log's text without the time, instance and level that begin each line. */
    juce::String withoutLinePrefixes (const juce::StringArray& lines)
    {
        // Cuts each line after its first "] " only, so later brackets such as those of
        // "[FILTERED]" stay. A line without that mark becomes empty.
        juce::StringArray stripped;
        for (const auto& line : lines)
            stripped.add (line.fromFirstOccurrenceOf ("] ", false, false));
        return stripped.joinIntoString ("\n");
    }

    class RequestAnswer : public QRVNetworkTest
    {
    protected:
        // Gives a plain request unless retrying is set, so a failure is normally final after one
        // try. The callbacks hold a pointer to the fixture, and the request must not run after it
        // has gone.
        std::unique_ptr<QRVRequestBase> makeRequest (bool retrying = false, const juce::String& path = "/probe")
        {
            std::unique_ptr<QRVRequestBase> request;
            if (retrying)
                request = std::make_unique<RetryingRequest> ("Probe", &mLocator);
            else
                request = std::make_unique<QRVRequestBase> ("Probe", &mLocator);
            request->url = mServer.getBaseAddress() + path;
            request->onSuccess = [this] (const QRVRequestResponse&) { mCallbacks.add ("success"); };
            request->onFailure = [this] (const QRVRequestResponse&) { mCallbacks.add ("failure"); };
            return request;
        }

        // The requested paths in order of arrival, over the whole test and with redirected
        // requests included.
        juce::StringArray targets() const
        {
            juce::StringArray result;
            for (const auto& received : mServer.getRequests())
                result.add (received.target);
            return result;
        }

        // Exactly one entry per run is expected, also when the run took two tries.
        juce::StringArray mCallbacks;
    };
}

TEST_F (RequestAnswer, ARetryingRequestAsksOnceMoreAfterAFailureAndNoMore)
{
    // asked is the number of requests the server should see, and body the text of the answer that
    // should be kept.
    struct Case { std::vector<int> script; bool retrying; Status status; std::optional<int> code; size_t asked; const char* body; };
    // In the third script the second 500 ends the request: its text "answer 2" is kept and the 200
    // is never fetched.
    for (const auto& c : { Case { { 500, 200 }, true, Status::Success, 200, 2, "answer 2" },
                           Case { { 503, 200 }, true, Status::Success, 200, 2, "answer 2" },
                           Case { { 500, 500, 200 }, true, Status::BadStatus, 500, 2, "answer 2" },
                           Case { { 404, 200 }, false, Status::BadStatus, 404, 1, "answer 1" },
                           Case { { 200 }, true, Status::Success, 200, 1, "answer 1" } })
    {
        // A server for each case, as the third and fourth scripts leave replies unused.
        QRVLoopbackHttpServer server;
        QRVBackendHelpers::setHostOverride (server.getBaseAddress());
        std::vector<Reply> script;
        // Bodies are numbered from 1, so the text tells which try the response came from.
        for (size_t i = 0; i < c.script.size(); ++i)
            script.push_back (reply (c.script[i], "answer " + juce::String ((int) i + 1)));
        server.queueReplies (script);

        const QRVTestLogCapture log;
        auto request = makeRequest (c.retrying);
        // makeRequest() aimed the request at mServer; this sends it to the case's own server.
        request->url = server.getBaseAddress() + "/probe";
        mCallbacks.clear();
        const auto response = request->processBlocking();

        const auto label = "script starting " + std::to_string (c.script.front()) + (c.retrying ? " retrying" : "");
        EXPECT_EQ (response.status, c.status) << label;
        EXPECT_EQ (response.code, c.code) << label;
        EXPECT_EQ (response.text, juce::String (c.body)) << label;
        EXPECT_EQ (server.getRequests().size(), c.asked) << label;
        EXPECT_EQ (request->hasRetried, c.asked == 2) << label;
        EXPECT_EQ (mCallbacks, juce::StringArray (c.status == Status::Success ? "success" : "failure")) << label;
        // The line names the status that caused the retry, which is the script's first: code=503
        // for the second case.
        EXPECT_EQ (log.countLinesContaining ("retrying after response status BadStatus code=" + juce::String (c.script.front())), c.asked == 2 ? 1 : 0) << label;

        // Both tries carry the same request id.
        if (c.asked == 2)
        {
            EXPECT_EQ (server.getRequests()[0].headers["X-Request-ID"], server.getRequests()[1].headers["X-Request-ID"]);
        }
    }
}

TEST_F (RequestAnswer, ADelayedAnswerIsWaitedFor)
{
    auto delayed = reply (200, "late");
    // The answer starts late but well within the default deadline, so it must not count as a
    // failure.
    delayed.delayMs = 400;
    mServer.queueReplies ({ delayed });

    const auto response = makeRequest()->processBlocking();
    EXPECT_EQ (response.status, Status::Success);
    EXPECT_EQ (response.text, juce::String ("late"));
}

TEST_F (RequestAnswer, BrokenAnswersAreNetworkFailuresWithoutText)
{
    // A body shorter than its announced length, then one that dribbles past a short deadline.
    // Only the dribble has that deadline: the first run also loads libcurl, which a busy machine
    // can keep past it, and a run that ended before it connected left its answer to the next case.
    auto shortBody = reply (200, "0123456789");
    // Ten bytes are sent where 100 are announced, so the end of the connection comes too early.
    shortBody.announcedLength = 100;

    // 4000 bytes in pieces of 200 every 50 ms take about 1 s, well past the 300 ms deadline of its
    // case.
    auto dribble = reply (200, juce::String::repeatedString ("d", 4000));
    dribble.dribbleBytes = 200;
    dribble.dribbleIntervalMs = 50;

    // A null logged means that no log line is checked for the case.
    struct Case { Reply reply; const char* name; int deadlineMs; const char* logged; };
    for (const auto& c : { Case { shortBody, "short body", QRVRequestBase::RESPONSE_DEADLINE_MS, nullptr },
                           Case { dribble, "dribble", 300, "answer not complete within 300 ms" } })
    {
        mServer.queueReplies ({ c.reply });
        const QRVTestLogCapture log;
        auto request = makeRequest();
        request->responseDeadlineMs = c.deadlineMs;
        mCallbacks.clear();

        const auto response = request->processBlocking();

        EXPECT_EQ (response.status, Status::NetworkFailure) << c.name;
        // Both answers began with a 200, yet the code is dropped with the incomplete body, so a
        // caller cannot take it for a success.
        EXPECT_FALSE (response.code.has_value()) << c.name;
        EXPECT_FALSE (response.text.has_value()) << c.name;
        EXPECT_EQ (mCallbacks, juce::StringArray ("failure")) << c.name;
        if (c.logged != nullptr)
        {
            EXPECT_EQ (log.countLinesContaining (c.logged), 1) << c.name;
        }
    }
}

TEST_F (RequestAnswer, TheCodeIsTheAnswersOwnStatusLineNotAHeaderThatLooksLikeOne)
{
    // A 404 whose header line read "HTTP/2: 200 OK" was a success with code 200 before.
    const auto withHeader = [] (int statusCode, const juce::String& value)
    {
        // Adds a header whose name reads like a protocol version, so the header line resembles a
        // status line.
        auto answer = reply (statusCode, "text");
        answer.headers.set ("HTTP/2", value);
        return answer;
    };

    // libcurl reads the protocol's name without case.
    auto lowerCase = reply (200, "text");
    lowerCase.statusLine = "http/1.1 200 OK";
    // An interim head is followed by the answer's own, whose status line counts again.
    auto afterInterim = withHeader (404, "200 OK");
    // Puts two heads on the wire: an interim 100 with a misleading header of its own, a blank
    // line, then the real status line. The header from withHeader() belongs to the second head.
    // Only 404 is right here, not 100, 500 or 200.
    afterInterim.statusLine = "HTTP/1.1 100 Continue\r\nHTTP/2: 500\r\n\r\nHTTP/1.1 404 Not Found";

    struct Case { const char* name; Reply answer; Status status; int code; };
    for (const auto& c : { Case { "404, header 200", withHeader (404, "200 OK"), Status::BadStatus, 404 },
                           Case { "200, status line in lower case", lowerCase, Status::Success, 200 },
                           Case { "100, then 404 with header 200", afterInterim, Status::BadStatus, 404 },
                           Case { "200, header 100", withHeader (200, "100 Continue"), Status::Success, 200 },
                           Case { "302, header 200", withHeader (302, "200 OK"), Status::BadStatus, 302 },
                           Case { "101 taken as the answer", reply (101, "text"), Status::BadStatus, 101 } })
    {
        mServer.queueReplies ({ c.answer });
        mCallbacks.clear();

        const auto response = makeRequest()->processBlocking();

        EXPECT_EQ (response.status, c.status) << c.name;
        EXPECT_EQ (response.code, c.code) << c.name;
        // The text is kept for a bad status too, not only for a success.
        EXPECT_EQ (response.text, juce::String ("text")) << c.name;
        EXPECT_EQ (mCallbacks, juce::StringArray (c.status == Status::Success ? "success" : "failure")) << c.name;
    }
}

TEST_F (RequestAnswer, AStalledServerEndsTheRequestAsANetworkFailure)
{
    // Read but never answered: the connection's own time-out ends it; nothing hangs.
    auto stall = reply (200);
    stall.stall = true;
    mServer.queueReplies ({ stall });

    const auto response = makeRequest()->processBlocking();
    EXPECT_EQ (response.status, Status::NetworkFailure);
    EXPECT_FALSE (response.text.has_value());
    // The request is not a retrying one, so the server sees it once.
    EXPECT_EQ (mServer.getRequests().size(), 1u);
}

TEST_F (RequestAnswer, TheDeadlineBoundsConnectionRedirectsAndAnswerTogether)
{
    // Each of these took the connection time-out and the stall limit (5 s each) or more before.
    auto stall = reply (200);
    stall.stall = true;
    // 30 bytes at one a second would take 30 s. Bytes keep arriving all the while, so only a limit
    // on the whole exchange can end this early.
    auto oneByteASecond = reply (200, juce::String::repeatedString ("b", 30));
    oneByteASecond.dribbleBytes = 1;
    oneByteASecond.dribbleIntervalMs = 1000;

    struct Case { const char* name; std::vector<Reply> script; };
    // The dribble keeps the one-connection server busy after the request gave up: it goes last.
    for (const auto& c : { Case { "no answer", { stall } },
                           Case { "redirect, then no answer", { Reply::redirectTo ("/next"), stall } },
                           Case { "one byte a second", { oneByteASecond } } })
    {
        mServer.queueReplies (c.script);
        const QRVTestLogCapture log;
        auto request = makeRequest();
        // One allowance for the whole exchange: in the second case the redirect and the unanswered
        // request after it share the 600 ms.
        request->responseDeadlineMs = 600;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto response = request->processBlocking();
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_EQ (response.status, Status::NetworkFailure) << c.name;
        // The lower bound shows that the deadline ended the request, not an early failure, with 50
        // ms of slack for the timers. The upper bound stays well below the 5 s of the other
        // limits.
        EXPECT_GE (elapsedMs, 550.0) << c.name;
        EXPECT_LT (elapsedMs, 2000.0) << c.name;
        EXPECT_EQ (log.countLinesContaining ("answer not complete within 600 ms"), 1) << c.name;
    }
}

TEST_F (RequestAnswer, CancelEndsARequestAtOnceFromAnyThreadWithoutAReport)
{
    mServer.setStalling (true);
    auto request = makeRequest();
    std::optional<QRVRequestResponse> response;
    // The sender thread writes response, and the test reads it only after join(), so it needs no
    // lock.
    std::thread sender ([&] { response = request->processBlocking(); });
    ASSERT_TRUE (mServer.waitForRequests (1));
    juce::Thread::sleep (100);   // inside its wait for the answer

    const auto start = juce::Time::getMillisecondCounterHiRes();
    request->cancel();
    sender.join();
    // Measured after join(), so it covers the whole return of processBlocking(), not just the call
    // to cancel().
    const auto cancelMs = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT (cancelMs, 500.0);
    ASSERT_TRUE (response.has_value());
    EXPECT_EQ (response->status, Status::EarlyTermination);
    EXPECT_EQ (mCallbacks, juce::StringArray ("failure"));
    // Being cancelled says nothing about the network, so the request manager has been told neither
    // that it is there nor that it is lost.
    EXPECT_FALSE (mRequests.connectionStatusInitialized());

    // A cancelled request does not connect again.
    EXPECT_EQ (request->processBlocking().status, Status::EarlyTermination);
    // Still the one request from before the cancel: the second run ended without reaching the
    // server.
    EXPECT_EQ (mServer.getRequests().size(), 1u);
}

TEST_F (RequestAnswer, RedirectsStayOnTheOriginOfTheFirstAddress)
{
    // Answers 200 on another port, so a redirect wrongly followed there would show up as a success
    // with its text.
    QRVLoopbackHttpServer elsewhere;
    elsewhere.setResponse (200, "from elsewhere");

    // Two routes, because the absolute address leads to /answer, while the relative "answer" is
    // resolved beside /api/probe and leads to /api/answer.
    mServer.setRoute ("/answer", reply (200, "from home"));
    mServer.setRoute ("/api/answer", reply (200, "from home"));

    // Another port, or another scheme, is another origin; a relative "answer" is beside the path.
    struct Case { juce::String location; bool followed; };
    // The second location names no scheme and takes over http, but its port is still the other
    // server's. The third keeps mServer's port and changes only the scheme.
    for (const auto& c : { Case { elsewhere.getBaseAddress() + "/answer", false },
                           Case { "//" + elsewhere.getBaseAddress().fromFirstOccurrenceOf ("//", false, false) + "/answer", false },
                           Case { "https://127.0.0.1:" + mServer.getBaseAddress().fromLastOccurrenceOf (":", false, false) + "/answer", false },
                           Case { mServer.getBaseAddress() + "/answer", true },
                           Case { "answer", true } })
    {
        mServer.setRoute ("/api/probe", Reply::redirectTo (c.location));
        const QRVTestLogCapture log;

        const auto response = makeRequest (false, "/api/probe")->processBlocking();

        EXPECT_EQ (response.status, c.followed ? Status::Success : Status::BadStatus) << c.location;
        EXPECT_EQ (response.code, c.followed ? 200 : 302) << c.location;
        // A refused redirect leaves the 302 as the answer, without any text.
        EXPECT_EQ (response.text, c.followed ? std::optional<juce::String> ("from home") : std::nullopt) << c.location;
        EXPECT_EQ (log.countLinesContaining ("redirect refused: not the backend's own host"), c.followed ? 0 : 1) << c.location;
    }
    // Three refused redirects make one request each and the two followed ones two each: seven in
    // all.
    EXPECT_EQ (targets(), juce::StringArray ({ "/api/probe", "/api/probe", "/api/probe", "/api/probe", "/answer", "/api/probe", "/api/answer" }));
    EXPECT_TRUE (elsewhere.getRequests().empty());
}

TEST_F (RequestAnswer, ThreeRedirectsAreFollowedAndTheFourthIsRefused)
{
    // Three redirects and the answer: the most that one request will follow.
    mServer.queueReplies ({ Reply::redirectTo ("/r2"), Reply::redirectTo ("/r3"), Reply::redirectTo ("/final"), reply (200, "arrived") });
    const auto followed = makeRequest (false, "/r1")->processBlocking();

    EXPECT_EQ (followed.status, Status::Success);
    EXPECT_EQ (followed.text, juce::String ("arrived"));
    EXPECT_EQ (targets(), juce::StringArray ({ "/r1", "/r2", "/r3", "/final" }));

    // The fifth reply is never fetched and stays queued, so this has to be the last exchange of
    // the test.
    mServer.queueReplies ({ Reply::redirectTo ("/s2"), Reply::redirectTo ("/s3"), Reply::redirectTo ("/s4"),
                            Reply::redirectTo ("/final"), reply (200, "too far") });
    const auto refused = makeRequest (false, "/s1")->processBlocking();

    // The fourth redirect is not taken; the answer that asked for it is what the request got.
    EXPECT_EQ (refused.status, Status::BadStatus);
    EXPECT_EQ (refused.code, 302);
    EXPECT_NE (refused.text, juce::String ("too far"));
    // The first four are from the request above. /s4 is reached by the third redirect, and its own
    // redirect to /final is not taken.
    EXPECT_EQ (targets(), juce::StringArray ({ "/r1", "/r2", "/r3", "/final", "/s1", "/s2", "/s3", "/s4" }));
}

TEST_F (RequestAnswer, AnAnswerAboveTheSizeCapIsDroppedButCountsAsAnAnswer)
{
    auto huge = reply (200);
    // Three times the cap, so the body passes it long before its end.
    huge.generatedBodyBytes = 3 * QRVRequestBase::MAX_RESPONSE_BYTES;
    mServer.queueReplies ({ huge });
    const QRVTestLogCapture log;

    const auto response = makeRequest()->processBlocking();

    // Not a NetworkFailure, because the server did answer, although neither code nor text is kept.
    EXPECT_EQ (response.status, Status::BadStatus);
    EXPECT_FALSE (response.code.has_value());
    EXPECT_FALSE (response.text.has_value());
    EXPECT_EQ (log.countLinesContaining ("answer larger than " + juce::String (QRVRequestBase::MAX_RESPONSE_BYTES) + " bytes; dropped"), 1);
    // The server answered, so it is reachable.
    EXPECT_TRUE (mRequests.hasNetworkConnection());

    // Exactly at the cap is kept.
    auto atCap = reply (200);
    // Equal to the cap set below; only a body larger than the cap is dropped.
    atCap.generatedBodyBytes = 1000;
    mServer.queueReplies ({ atCap });
    auto request = makeRequest();
    request->maxResponseBytes = 1000;
    const auto kept = request->processBlocking();
    EXPECT_EQ (kept.status, Status::Success);
    ASSERT_TRUE (kept.text.has_value());
    EXPECT_EQ (kept.text->length(), 1000);
}

TEST_F (RequestAnswer, ADebugLogGetsTheFullFailureReportWithSecretsFiltered)
{
    // Called ahead of getLogger(), whose result is used at once; the stream itself is not needed.
    mLocator.getLogStream();
    mLocator.getLogger()->setLogLevel (QRVLogLevel::Debug);
    mServer.setResponse (404, "no such thing");

    auto request = makeRequest (false, "/api/v2/things");
    request->usePost = true;
    request->postBody = "{\"password\":\"kept\"}";
    // Query parameters are filtered by name and without regard to case: user_Password and api_key
    // lose their values in the report, while "a" keeps its own, line break included.
    request->queryParameters.set ("user_Password", "hunter2");
    request->queryParameters.set ("api_key", "k");
    request->queryParameters.set ("a", "line\nbreak");
    // Starts after the set-up, so it holds only what the request itself logs.
    const QRVTestLogCapture log;
    request->processBlocking();

    const auto text = withoutLinePrefixes (log.getLines());
    // The request id is read from the request, as it appears in the report both on its own line
    // and as a header. The parameters are expected in alphabetical order, not in the order they
    // were set above.
    const auto expectedReport = juce::String()
        + "=============================================================\n"
        + "==================  BEGIN REQUEST FAILURE  ==================\n"
        + "RID: " + request->requestId + "\n"
        + "Name: Probe\n"
        + "Status: \"BadStatus\" Code: 404\n"
        + "Endpoint: " + mServer.getBaseAddress() + "/api/v2/things\n"
        + "Extra Headers: [\n  \"User-Agent: Varnel Audio Client/Tiravo/1.4.0\",\n  \"X-Request-ID: " + request->requestId + "\"\n]\n"
        + "Query Parameters:\n{\n  \"a\": \"line\nbreak\",\n  \"api_key\": \"[FILTERED]\",\n  \"user_Password\": \"[FILTERED]\"\n}\n"
        + "Post Body Data:\n{\"password\":\"kept\"}\n"
        + "Response Text: no such thing\n"
        + "==================   END REQUEST FAILURE   ==================\n"
        + "=============================================================";
    // Looked for inside the log, as other lines, such as the "processed in" one, come with it.
    EXPECT_TRUE (text.contains (expectedReport)) << text;
    // At Debug level the full report takes the place of the one-line failure message.
    EXPECT_EQ (log.countLinesContaining ("request failed. status="), 0);
    EXPECT_EQ (log.countLinesContaining ("processed in "), 1);

    // No answer: no code, and the report says so.
    const QRVTestLogCapture failureLog;
    auto unreachable = makeRequest();
    // Nothing listens at this address, so the connection fails and no answer exists to report.
    unreachable->url = unreachableAddress + "/probe";
    unreachable->processBlocking();
    const auto failureText = withoutLinePrefixes (failureLog.getLines());
    // The endpoint has to follow the status directly, which shows that no code was printed between
    // them.
    EXPECT_TRUE (failureText.contains ("Status: \"NetworkFailure\"\nEndpoint: ")) << failureText;
    EXPECT_TRUE (failureText.contains ("No response text.")) << failureText;
}

} // namespace
} // namespace QRVRequestAnswerTest
