/*
 * Follows events from the call that makes them to the bytes a loopback server receives, and checks
 * the JSON object wrapper on its own. An event sent through the manager gets the standard keys
 * merged into its payload; a QRVEventRequest built directly and given to the request manager
 * carries just the JSON it was built with. Bodies are compared as whole strings, so key order,
 * spacing and escaping are all pinned.
 */
#include "services/analytics/QRVAnalyticsTestFixture.h"

#include "services/analytics/QRVEventRequest.h"
#include "services/analytics/QRVJsonWrap.h"
#include "support/QRVTestLogCapture.h"

#include <stdexcept>

namespace QRVEventRequestTest
{
namespace
{

namespace
{
    class EventRequest : public QRVAnalyticsTest
    {
    };
}

TEST (QRVJsonWrap, HoldsOnlyObjectsAndTheLaterOfTwoEqualKeys)
{
    // The repeated key ends as 2, and a comes before b in the dump because nlohmann::json keeps
    // object keys sorted, whatever order they were given in.
    const auto payload = make_payload ({ { "b", 1 }, { "a", "x" }, { "b", 2 } });
    EXPECT_EQ (payload.get().dump(), R"({"a":"x","b":2})");
    EXPECT_EQ (make_payload ({}).get().dump(), "{}");

    // The last value is a JSON null: a default-constructed nlohmann::json is not an empty object,
    // so it must be refused like the number, the text and the array.
    for (const auto& notAnObject : { nlohmann::json (3), nlohmann::json ("text"), nlohmann::json::array(), nlohmann::json() })
    {
        try
        {
            QRVJsonWrap wrapped (notAnObject);
            ADD_FAILURE() << "accepted " << notAnObject.dump();
        }
        catch (const std::logic_error& error)
        {
            EXPECT_STREQ (error.what(), "QRVJsonWrap must be constructed with an object");
        }
    }
}

TEST_F (EventRequest, EmptyPayloadGoesOutAsOneCompactLineOfSortedKeys)
{
    mAnalytics->sendEvent ("test_event", make_payload ({}));
    // Fatal on purpose: back() below needs at least one received request.
    ASSERT_TRUE (waitForEvents (1));

    const auto received = mServer.getRequests().back();
    EXPECT_EQ (received.method, "POST");
    EXPECT_EQ (received.headers["Content-Type"], "application/json");
    EXPECT_EQ (received.headers["User-Agent"], "Varnel Audio Client/Tiravo/1.4.0");
    EXPECT_EQ (received.body, juce::String ("{\"event_json\":{" + standardKeys() + "},\"event_name\":\"test_event\"}"));
}

TEST_F (EventRequest, StandardKeysReplaceWhatThePayloadHeldAndNestedKeysAreSortedToo)
{
    mAnalytics->sendEvent ("v3_session_start", make_payload ({ { "region", "XX" }, { "zeta", { { "b", 1 }, { "a", true } } }, { "count", 3 } }));
    ASSERT_TRUE (waitForEvents (1));

    // The payload's region XX must come out as AT. The standard keys can stand as one block
    // because count sorts before cpu_model and zeta after wrapper_type.
    EXPECT_EQ (eventBodies().front(), juce::String ("{\"event_json\":{\"count\":3," + standardKeys() + ",\"zeta\":{\"a\":true,\"b\":1}},"
                                                    "\"event_name\":\"v3_session_start\"}"));
}

TEST_F (EventRequest, FailureIsLoggedOnlyAndLeavesConnectivityAlone)
{
    const QRVTestLogCapture log;
    mServer.setResponse (500, "down");
    const auto request = std::make_shared<QRVEventRequest> (&mLocator, "test_event", nlohmann::json { { "k", 1 } });
    EXPECT_EQ (request->getThreadPoolType(), 2);
    EXPECT_TRUE (request->isSilent());
    EXPECT_FALSE (request->reportsConnectionStatus);
    EXPECT_EQ (request->getURL().toString (false), mServer.getBaseAddress() + eventsPath);

    mRequests.processRequest (request);
    // Out of its pool: its run has returned, and with it every line it logs (the warning comes
    // after the request is marked finished).
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return request->requestState.load() == QRVRequestBase::finished && ! mPools.containsJob (request); },
                                         qrvHangGuardMs));

    // A connection failure's one warning line; the event adds its name at debug level and never
    // its body.
    EXPECT_EQ (log.countLinesContaining ("[ERROR]"), 0);
    EXPECT_EQ (log.countLinesContaining ("[WARN"), 1);
    EXPECT_EQ (log.countLinesContaining ("request failed. status="), 1);
    // At most one, not exactly one: whether the debug line appears depends on the log level in
    // force.
    EXPECT_LE (log.countLinesContaining ("event post failure: name=test_event"), 1);
    EXPECT_EQ (log.countLinesContaining ("\"k\""), 0);
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
    EXPECT_FALSE (mMessages.contains (QRVRequestManager::requestsStartedMessage)) << "silent";
    EXPECT_EQ (mServer.getRequests().size(), 1u) << "never retried";
}

TEST_F (EventRequest, TextThatIsNotUtf8GoesOutWithReplacementCharactersInsteadOfThrowing)
{
    // A name read from the system and cut by bytes may end inside a character.
    const std::string cut = "Caf\xc3\xa9 \xe2\x84";
    // The two-byte é is whole, but the last two bytes begin a three-byte character whose end is
    // missing. By default nlohmann's dump throws on such text; here the broken pair must become a
    // single U+FFFD, the bytes ef bf bd expected below.
    const auto request = std::make_shared<QRVEventRequest> (&mLocator, "test_event", nlohmann::json { { "name", cut } });
    mRequests.processRequest (request);
    ASSERT_TRUE (waitForEvents (1));

    EXPECT_EQ (mServer.getRequests().back().body, juce::String::fromUTF8 ("{\"event_json\":{\"name\":\"Caf\xc3\xa9 \xef\xbf\xbd\"},\"event_name\":\"test_event\"}"));
}

} // namespace
} // namespace QRVEventRequestTest
