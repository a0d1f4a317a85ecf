/*
 * Runs a complete processor against an HTTP server on loopback and judges it by the requests that
 * reach that server and the issues it queues. The host override has to be in place before the
 * processor is constructed, because the version check belongs to its start-up. A knob gesture then
 * opens the session and destroying the processor closes it. The two helpers parse the recorded
 * request bodies again on each call, so they can be polled while events are still arriving.
 */
#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "services/analytics/QRVFinalEventSender.h"
#include "services/issues/QRVIssueBase.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/requests/QRVBackendHelpers.h"
#include "support/QRVLoopbackHttpServer.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace QRVInstanceSessionAndUpdateTest
{
namespace
{

// A whole instance against a backend on loopback: the update check of its start-up, and the start
// and end events of its session, the end one sent as the instance goes.

namespace
{
    // Names come back in the order of the server's request list; requests to other targets, such
    // as the version check, are left out.
    std::vector<std::string> eventNames (const QRVLoopbackHttpServer& server)
    {
        std::vector<std::string> names;
        for (const auto& request : server.getRequests())
            if (request.target == "/api/v2/events")
                names.push_back (nlohmann::json::parse (request.body.toStdString())["event_name"]);
        return names;
    }

    // Gives the payload of the first event with this name, or a null JSON value if there is none
    // yet.
    nlohmann::json eventJson (const QRVLoopbackHttpServer& server, const std::string& name)
    {
        for (const auto& request : server.getRequests())
            if (request.target == "/api/v2/events")
                if (const auto body = nlohmann::json::parse (request.body.toStdString()); body["event_name"] == name)
                    return body["event_json"];
        return {};
    }
}

TEST (QRVInstanceSessionAndUpdate, StartUpOffersTheUpdateAndTheSessionEndsWhenTheInstanceGoes)
{
    const QRVTemporaryDataHome dataHome;
    QRVLoopbackHttpServer server;
    const auto previousOverride = QRVBackendHelpers::getHostOverride();
    QRVBackendHelpers::setHostOverride (server.getBaseAddress());

    QRVLoopbackHttpServer::Reply version;
    // The raw string is split so that the download link points back at this server.
    version.body = R"({"version":"1.5.0","changelog":"notes","download_url_mac":")" + server.getBaseAddress() + R"(/files/Tiravo.pkg"})";
    server.setRoute ("/api/v2/products/tiravo/versions/latest", version);

    {
        auto processor = std::make_unique<TiravoAudioProcessor>();
        // Belongs to the processor, so it must not be used after the reset below.
        auto* issues = processor->getActionableIssueManager();
        // The issue appears only once the reply has been handled, so the message loop is kept
        // running until then.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
        {
            for (const auto& issue : issues->getAllIssues())
                if (dynamic_cast<QRVIssues::DownloadNewVersion*> (issue.get()) != nullptr)
                    return true;
            return false;
        }, 10000));

        // A knob grabbed: the session starts.
        auto* parameter = processor->getParameters()[3];
        // The gesture changes no value, yet it counts as the one edit expected in the end event.
        parameter->beginChangeGesture();
        parameter->endChangeGesture();
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return eventNames (server).size() == 1; }, 10000));
        EXPECT_EQ (eventNames (server).front(), "v3_session_start");

        processor.reset();
    }

    // The end event is sent while the processor is destroyed, so its sender has to finish before
    // the requests are read.
    QRVFinalEventSender::waitUntilIdle();
    ASSERT_TRUE (server.waitForRequests (server.getRequests().size()));
    const auto names = eventNames (server);
    ASSERT_EQ (names.size(), 2u);
    const auto end = eventJson (server, "v3_session_end");
    EXPECT_EQ (end["exit_point"], "ProductExit");
    EXPECT_EQ (end["plugin_destroyed"], true);
    EXPECT_EQ (end["parameter_edit_count"], 1);
    // A shared id ties the end event to the session that the start event opened.
    EXPECT_EQ (end["funnel_id"], eventJson (server, "v3_session_start")["funnel_id"]);

    QRVBackendHelpers::setHostOverride (previousOverride);
}

} // namespace
} // namespace QRVInstanceSessionAndUpdateTest
