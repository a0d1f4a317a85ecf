/*
 * Checks how a single request is built, run and reported, from the agreement of status and code up
 * to cancellation by a stopped pool. Tests that run a request compare several views of the same
 * run: the returned response, what the loopback server received, and the messages and connection
 * state left in the request manager. Apart from the last test, which submits its job to the thread
 * pools, they call processBlocking on the test's own thread, so results can be read as soon as it
 * returns. The server's answer has to be set before the run, and a host override before the ping
 * is constructed.
 */
#include "services/requests/QRVNetworkTestFixture.h"

#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVBackendDefines.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "services/requests/QRVPingTestRequest.h"
#include "services/requests/QRVRequestLoggingHelpers.h"
#include "services/requests/QRVRequestType.h"
#include "support/QRVTestLogCapture.h"

#include <regex>

namespace QRVRequestTest
{
namespace
{

namespace
{
    using Status = QRVRequestCompletionStatus;

    // The requests from makeRequest have only their address set, so each test adds the method,
    // type, body or callbacks it is about. They share the fixture's locator, which is how their
    // reports end up in mRequests and mMessages.
    class Request : public QRVNetworkTest
    {
    protected:
        /** A plain text request to the given path of the loopback server. */
        std::unique_ptr<QRVRequestBase> makeRequest (const juce::String& path = "/probe")
        {
            auto request = std::make_unique<QRVRequestBase> ("Probe", &mLocator);
            // The base address has no trailing slash, so the path must bring its own leading one.
            request->url = mServer.getBaseAddress() + path;
            return request;
        }
    };
}

TEST (QRVRequestResponse, StatusAndCodeAreMadeToAgree)
{
    // The constructor may change both values. Success forces the code to 200, even when given 404.
    // A 200 beside a failure is dropped as contradictory. A real error code outweighs
    // NetworkFailure, since a server must have answered: NetworkFailure with 503 becomes BadStatus
    // with 503.
    struct Case { Status status; std::optional<int> code; Status expectedStatus; std::optional<int> expectedCode; };
    for (const auto& c : { Case { Status::Success, std::nullopt, Status::Success, 200 },
                           Case { Status::Success, 404, Status::Success, 200 },
                           Case { Status::BadStatus, 200, Status::BadStatus, std::nullopt },
                           Case { Status::NetworkFailure, 200, Status::NetworkFailure, std::nullopt },
                           Case { Status::NetworkFailure, 503, Status::BadStatus, 503 },
                           Case { Status::BadStatus, 404, Status::BadStatus, 404 },
                           Case { Status::Unknown, std::nullopt, Status::Unknown, std::nullopt } })
    {
        const QRVRequestResponse response (c.status, c.code, juce::String ("text"));
        EXPECT_EQ (response.status, c.expectedStatus) << completionStatusToString (c.status) << " " << c.code.value_or (-1);
        EXPECT_EQ (response.code, c.expectedCode) << completionStatusToString (c.status) << " " << c.code.value_or (-1);
        EXPECT_EQ (response.text, juce::String ("text"));
    }

    EXPECT_EQ (completionStatusToString (Status::JSONParseFailure), "JSONParseFailure");
    EXPECT_EQ (completionStatusToString (Status::Unknown), "Unknown");
    // Values outside the named statuses, above or below, must fall back to a fixed text.
    EXPECT_EQ (completionStatusToString (Status (8)), "UNKNOWN REASON");
    EXPECT_EQ (completionStatusToString (Status (-1)), "UNKNOWN REASON");
}

TEST (QRVRequestLoggingHelpers, PreamblePadsTheNameAndShortensTheId)
{
    const juce::String id ("0123456789abcdef");
    // The name is filled with dashes to 22 characters and the id cut to its first 8: "Ping Test"
    // has 9 characters, so 13 dashes follow.
    EXPECT_EQ (QRVRequestLoggingHelpers::getLogLinePreamble (id, "Ping Test"), "[Ping Test-------------01234567] ");
    EXPECT_EQ (QRVRequestLoggingHelpers::getLogLinePreamble (id, ""), "[" + juce::String::repeatedString ("-", 22) + "01234567] ");
    // 22 is a minimum width, not a limit: a name of 24 characters is kept whole and gets no
    // dashes.
    EXPECT_EQ (QRVRequestLoggingHelpers::getLogLinePreamble (id, "A name of 24 characters!"), "[A name of 24 characters!01234567] ");
    // An id shorter than 8 characters is used as it is, without padding.
    EXPECT_EQ (QRVRequestLoggingHelpers::getLogLinePreamble ("abc", "Ping Test"), "[Ping Test-------------abc] ");
}

TEST_F (Request, EveryRequestCarriesAFreshVersion4IdInItsHeadersAndKey)
{
    // The fixed 4 is the version digit, and the group starting with 8, 9, a or b holds the variant
    // bits. Upper-case digits would not match.
    const std::regex uuidV4 ("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    juce::StringArray ids;

    for (int i = 0; i < 64; ++i)
    {
        const QRVPingTestRequest request (&mLocator);
        ASSERT_TRUE (std::regex_match (request.requestId.toStdString(), uuidV4)) << request.requestId;
        // Duplicates are skipped here, so a repeated id shows up below as fewer than 64 entries.
        ids.addIfNotAlreadyThere (request.requestId);

        // The arrays are compared in order, so swapping the two headers would fail as well.
        EXPECT_EQ (request.extraHeaders, juce::StringArray ("User-Agent: Varnel Audio Client/Tiravo/1.4.0",
                                                            "X-Request-ID: " + request.requestId));
        // The key is made from the id and the pool type, not the content, which is why two pings
        // to the same address count as different requests.
        EXPECT_EQ (request.getUniqueIdentifier(), "RequestID=" + request.requestId.toStdString() + "_ThreadPoolType=0");
        EXPECT_EQ (request.requestState.load(), QRVRequestBase::created);
    }
    EXPECT_EQ (ids.size(), 64);
}

TEST_F (Request, PingGetsTheHealthPathAndMarksTheBackendReachable)
{
    mServer.setResponse (200, "{\"status\":\"ok\"}");
    QRVPingTestRequest ping (&mLocator);
    EXPECT_EQ (ping.getJobName(), "Ping Test");
    EXPECT_EQ (ping.getThreadPoolType(), 0);

    const auto response = ping.processBlocking();

    ASSERT_EQ (mServer.getRequests().size(), 1u);
    const auto received = mServer.getRequests().front();
    EXPECT_EQ (received.method, "GET");
    EXPECT_EQ (received.target, "/api/v1/health");
    EXPECT_EQ (received.headers["User-Agent"], "Varnel Audio Client/Tiravo/1.4.0");
    EXPECT_EQ (received.headers["X-Request-ID"], ping.requestId);

    EXPECT_EQ (response.status, Status::Success);
    EXPECT_EQ (response.code, 200);
    EXPECT_EQ (response.text, juce::String ("{\"status\":\"ok\"}"));
    // The response is also kept on the request, for holders that never see the return value.
    ASSERT_TRUE (ping.lastResponse.has_value());
    EXPECT_EQ (ping.lastResponse->text, response.text);
    EXPECT_EQ (ping.requestState.load(), QRVRequestBase::finished);

    // Run on the message thread, the report reaches the bus at once.
    EXPECT_TRUE (mRequests.connectionStatusInitialized());
    EXPECT_TRUE (mRequests.hasNetworkConnection());
    EXPECT_EQ (mMessages, juce::StringArray ({ "NETWORK_CONNECTION_GAINED" }));
}

TEST_F (Request, APingThatFailsOnlyMarksTheBackendUnreachable)
{
    // Must come before the ping is constructed, because the constructor fixes the address.
    QRVBackendHelpers::setHostOverride (unreachableAddress);
    QRVPingTestRequest ping (&mLocator);

    const auto response = ping.processBlocking();

    EXPECT_EQ (response.status, Status::NetworkFailure);
    // The flag does not silence the report itself: the manager still records the loss and sends
    // its message.
    EXPECT_TRUE (ping.suppressConnectionIssue);
    EXPECT_TRUE (mRequests.connectionStatusInitialized());
    EXPECT_FALSE (mRequests.hasNetworkConnection());
    EXPECT_EQ (mMessages, juce::StringArray ({ "NETWORK_CONNECTION_LOST" }));
}

TEST_F (Request, AnswersAndFailuresEndAsStatusesAndCallTheMatchingCallback)
{
    // A null failureLine marks the case that must log no failure at all.
    struct Case { int serverCode; bool reachable; Status status; std::optional<int> code; bool hasText; const char* failureLine; };
    for (const auto& c : { Case { 200, true, Status::Success, 200, true, nullptr },
                           Case { 404, true, Status::BadStatus, 404, true, "request failed. status=BadStatus code=404" },
                           Case { 503, true, Status::BadStatus, 503, true, "request failed. status=BadStatus code=503" },
                           Case { 0, false, Status::NetworkFailure, std::nullopt, false, "request failed. status=NetworkFailure" } })
    {
        // Made anew for each case, so the line counts below do not include earlier cases.
        const QRVTestLogCapture log;
        mServer.setResponse (c.serverCode, "body " + juce::String (c.serverCode));
        auto request = makeRequest();
        if (! c.reachable)
            request->url = unreachableAddress + "/probe";

        juce::StringArray calls;
        request->onSuccess = [&calls] (const QRVRequestResponse&) { calls.add ("success"); };
        request->onFailure = [&calls] (const QRVRequestResponse& response) { calls.add ("failure " + completionStatusToString (response.status)); };

        const auto response = request->processBlocking();

        const auto label = "server code " + std::to_string (c.serverCode);
        EXPECT_EQ (response.status, c.status) << label;
        EXPECT_EQ (response.code, c.code) << label;
        EXPECT_EQ (response.text.has_value(), c.hasText) << label;
        if (c.hasText)
        {
            EXPECT_EQ (*response.text, "body " + juce::String (c.serverCode)) << label;
        }
        // Comparing the whole list proves that exactly one callback ran, and that it had already
        // run when processBlocking returned.
        EXPECT_EQ (calls, juce::StringArray (c.status == Status::Success ? "success" : "failure " + completionStatusToString (c.status))) << label;

        if (c.failureLine != nullptr)
        {
            EXPECT_EQ (log.countLinesContaining (c.failureLine), 1) << label;
            // A network failure has no code to show.
            EXPECT_EQ (log.countLinesContaining (juce::String (c.failureLine) + " code="), 0) << label;
        }
        else
        {
            EXPECT_EQ (log.countLinesContaining ("request failed"), 0) << label;
        }
    }
}

TEST_F (Request, CallbacksRunOnlyWhenBothAreSet)
{
    int calls = 0;
    for (const bool succeeds : { true, false })
    {
        mServer.setResponse (succeeds ? 200 : 500, {});
        auto request = makeRequest();
        // onFailure stays unset, so even the 200 answer, which would match onSuccess, must not
        // call it.
        request->onSuccess = [&calls] (const QRVRequestResponse&) { ++calls; };
        request->processBlocking();
    }
    EXPECT_EQ (calls, 0);
}

TEST_F (Request, PostSendsTheBodyAndKeepsQueryParametersInTheAddress)
{
    auto request = makeRequest ("/api/v2/events");
    request->usePost = true;
    request->postBody = "{\"event_name\":\"v3_session_start\"}";
    request->contentType = "application/json";
    request->queryParameters.set ("product_version", "1.4.0");
    request->queryParameters.set ("a", "b");

    request->processBlocking();

    ASSERT_EQ (mServer.getRequests().size(), 1u);
    const auto received = mServer.getRequests().front();
    EXPECT_EQ (received.method, "POST");
    // The parameters appear in the order they were set, and stay in the address although the
    // request is a POST with its own body.
    EXPECT_EQ (received.target, "/api/v2/events?product_version=1.4.0&a=b");
    EXPECT_EQ (received.body, request->postBody);
    EXPECT_EQ (received.headers["Content-Type"], "application/json");
}

TEST_F (Request, RequestTypesWithoutABodyCompleteAsUnknown)
{
    // The base class is run directly here, so Custom has no override of processCustom to supply an
    // answer.
    for (const int type : { int (QRVRequestType::Custom), 3, 7 })
    {
        auto request = makeRequest();
        request->requestType = type;
        EXPECT_EQ (request->processBlocking().status, Status::Unknown) << type;
        // Even a run that does no work must reach the finished state.
        EXPECT_EQ (request->requestState.load(), QRVRequestBase::finished);
    }
    // Unknown is reached without any network traffic.
    EXPECT_TRUE (mServer.getRequests().empty());
    // Unknown says nothing about the backend.
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

TEST_F (Request, TheApiHostFollowsTheOverrideThenTheStagingSetting)
{
    QRVGlobalInfo globalInfo (&mLocator);
    mLocator.setGlobalInfo (&globalInfo);
    // Builds a new ping on each call, since an existing one would keep the address it was
    // constructed with.
    const auto healthUrl = [this] { return QRVPingTestRequest (&mLocator).url; };

    EXPECT_EQ (healthUrl(), mServer.getBaseAddress() + "/api/v1/health");

    QRVBackendHelpers::setHostOverride ("http://127.0.0.1:8123/");
    // The override's trailing slash is dropped, so the joined address has no double slash.
    EXPECT_EQ (healthUrl(), "http://127.0.0.1:8123/api/v1/health");

    // Built only, never run: these are the real hosts.
    QRVBackendHelpers::setHostOverride ({});
    EXPECT_EQ (healthUrl(), QRVBackendDefines::API_HOST_PRODUCTION + "/api/v1/health");
    globalInfo.setSetting (QRVGlobalInfoDefines::POINT_TO_STAGING, true);
    EXPECT_EQ (healthUrl(), QRVBackendDefines::API_HOST_STAGING + "/api/v1/health");
    // The events host follows the same staging setting as the API host.
    EXPECT_EQ (QRVBackendHelpers::getEventsBaseAddress (&mLocator), QRVBackendDefines::EVENTS_HOST_STAGING);

    // Unhooks the local object before it is destroyed, as the fixture's locator outlives it.
    // Without global info the staging setting cannot be read, and the host is production again.
    mLocator.setGlobalInfo (nullptr);
    EXPECT_EQ (healthUrl(), QRVBackendDefines::API_HOST_PRODUCTION + "/api/v1/health");
}

TEST_F (Request, AStoppedPoolCancelsAStalledRequestAtOnceWithoutAReport)
{
    mServer.setStalling (true);
    // Shared, so the request can still be inspected after the pool has let go of it.
    auto ping = std::make_shared<QRVPingTestRequest> (&mLocator);
    mPools.processJob (ping, {}, {});
    // Stopping before the request has reached the server would not test the cancelling of an open
    // connection.
    ASSERT_TRUE (mServer.waitForRequests (1));

    const auto start = juce::Time::getMillisecondCounter();
    mPools.stopAllJobs();
    const auto stopMs = juce::Time::getMillisecondCounter() - start;

    // Well below the connection time-out: the connection was cancelled, not waited out.
    EXPECT_LT (stopMs, (juce::uint32) QRVRequestBase::CONNECTION_TIMEOUT_MS / 3);
    EXPECT_FALSE (mPools.containsJob (ping));
    ASSERT_TRUE (ping->lastResponse.has_value());
    // The cancelled run still leaves a response, but its status says nothing about the backend, so
    // the connection state stays unset.
    EXPECT_EQ (ping->lastResponse->status, Status::EarlyTermination);
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

} // namespace
} // namespace QRVRequestTest
