#include "services/requests/QRVNetworkTestFixture.h"

#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/threads/QRVThreadPoolRetirement.h"
#include "services/issues/QRVIssueBase.h"
#include "services/requests/QRVPingTestRequest.h"
#include "services/requests/QRVRequestType.h"
#include "support/QRVTestLogCapture.h"

#include <thread>
#include <vector>

namespace QRVRequestManagerTest
{
namespace
{

namespace
{
    using Status = QRVRequestCompletionStatus;

    class RequestManager : public QRVNetworkTest
    {
    };

    /** A request that does not announce the start of networking, as usage events do. */
    class SilentRequest : public QRVPingTestRequest
    {
    public:
        using QRVPingTestRequest::QRVPingTestRequest;
        bool isSilent() const override { return true; }
    };

    /** A custom request that runs until it is let go, deaf to every request to stop, and then
        answers 200. */
    class HeldRequest : public QRVRequestBase
    {
    public:
        explicit HeldRequest (QRVProcessorInterface* processorInterface) : QRVRequestBase ("Held", processorInterface)
        {
            requestType = int (QRVRequestType::Custom);
        }

        QRVRequestResponse processCustom() override
        {
            mStarted.signal();
            mRelease.wait (10000);
            return { QRVRequestCompletionStatus::Success, 200, juce::String ("ok") };
        }

        juce::WaitableEvent mStarted, mRelease;
    };
}

TEST_F (RequestManager, StartsWithNothingQueuedAndNothingKnown)
{
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
    EXPECT_FALSE (mRequests.hasNetworkConnection());
    EXPECT_FALSE (mRequests.isTimerRunning());
    EXPECT_EQ (mRequests.processRequest (nullptr), nullptr);
    EXPECT_FALSE (mRequests.isTimerRunning());
}

TEST_F (RequestManager, RunsARequestOnceAndAnnouncesItsWholeCourse)
{
    const QRVTestLogCapture log;
    mLocator.getLogStream();   // makes the locator's logger, whose level the duplicate's DEBUG line needs
    mLocator.getLogger()->setLogLevel (QRVLogLevel::Debug);
    mServer.setResponse (200, "ok");
    auto ping = std::make_shared<QRVPingTestRequest> (&mLocator);

    EXPECT_EQ (mRequests.processRequest (ping), ping);
    // Submitted again before the manager has let go of it: the request already queued answers.
    EXPECT_EQ (mRequests.processRequest (ping), ping);
    EXPECT_TRUE (mRequests.isTimerRunning());
    EXPECT_EQ (mMessages, juce::StringArray ({ "NETWORKING_REQUESTS_STARTED" }));

    ASSERT_TRUE (waitForAllRequestsCompleted());
    EXPECT_EQ (mServer.getRequests().size(), 1u);
    EXPECT_EQ (log.countLinesContaining ("request ignored due to matching data string: RequestID=" + ping->requestId), 1);

    // The report comes from the worker through the message queue, so it may pass the collection.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mMessages.contains ("NETWORK_CONNECTION_GAINED"); }));
    auto course = mMessages;
    course.removeString ("NETWORK_CONNECTION_GAINED");
    EXPECT_EQ (course, juce::StringArray ({ "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED", "ALL_NETWORKING_REQUESTS_COMPLETED" }));
    EXPECT_EQ (mMessages.size(), 4);
    EXPECT_EQ (mFinishedRequestIds, juce::StringArray (ping->requestId));
    EXPECT_FALSE (mRequests.isTimerRunning());
    EXPECT_TRUE (mRequests.hasNetworkConnection());

    // Once collected, the same object may run again.
    mMessages.clear();
    EXPECT_EQ (mRequests.processRequest (ping), ping);
    ASSERT_TRUE (waitForAllRequestsCompleted());
    EXPECT_EQ (mServer.getRequests().size(), 2u);
}

TEST_F (RequestManager, RequestsAlikeInContentAreBothRun)
{
    const auto first = std::make_shared<QRVPingTestRequest> (&mLocator);
    const auto second = std::make_shared<QRVPingTestRequest> (&mLocator);

    EXPECT_EQ (mRequests.processRequest (first), first);
    EXPECT_EQ (mRequests.processRequest (second), second);

    ASSERT_TRUE (waitForAllRequestsCompleted());
    EXPECT_EQ (mServer.getRequests().size(), 2u);

    // The connectivity report travels apart from the collection (see above).
    auto course = mMessages;
    course.removeString ("NETWORK_CONNECTION_GAINED");
    EXPECT_EQ (course, juce::StringArray ({ "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED", "REQUEST_FINISHED",
                                            "ALL_NETWORKING_REQUESTS_COMPLETED" }));
    mFinishedRequestIds.sort (false);
    juce::StringArray expectedIds { first->requestId, second->requestId };
    expectedIds.sort (false);
    EXPECT_EQ (mFinishedRequestIds, expectedIds);
}

TEST_F (RequestManager, OnlyAFirstNonSilentRequestAnnouncesTheStart)
{
    // The requests stay active until the message loop runs the collecting timer.
    mRequests.processRequest (std::make_shared<SilentRequest> (&mLocator));
    mRequests.processRequest (std::make_shared<QRVPingTestRequest> (&mLocator));
    EXPECT_FALSE (mMessages.contains ("NETWORKING_REQUESTS_STARTED"));
    ASSERT_TRUE (waitForAllRequestsCompleted());

    mMessages.clear();
    mRequests.processRequest (std::make_shared<QRVPingTestRequest> (&mLocator));
    mRequests.processRequest (std::make_shared<QRVPingTestRequest> (&mLocator));
    EXPECT_EQ (mMessages, juce::StringArray ({ "NETWORKING_REQUESTS_STARTED" }));
    ASSERT_TRUE (waitForAllRequestsCompleted());
}

TEST_F (RequestManager, ReachabilityChangesOnlyOnResponsesThatTellSomething)
{
    QRVPingTestRequest probe (&mLocator);
    const auto report = [&] (QRVRequestResponse response)
    {
        mMessages.clear();
        mRequests.notifyOfConnectionStatus (&probe, response);
        return mMessages.joinIntoString (",");
    };

    // Nothing learnt from local failures: the state stays unset.
    for (const auto status : { Status::PermissionsFailure, Status::FileFailure, Status::EarlyTermination, Status::Unknown })
        EXPECT_EQ (report ({ status }), "") << completionStatusToString (status);
    EXPECT_FALSE (mRequests.connectionStatusInitialized());

    struct Step { QRVRequestResponse response; const char* messages; bool connected; };
    const Step steps[] = {
        { { Status::Success }, "NETWORK_CONNECTION_GAINED", true },   // the first answer is announced
        { { Status::BadStatus, 404 }, "", true },                      // an answer, even a 404: still reachable
        { { Status::BadStatus, 503 }, "NETWORK_CONNECTION_LOST", false },
        { { Status::NetworkFailure }, "", false },                     // lost already: nothing new
        { { Status::FileFailure, 503 }, "", false },
        { { Status::EarlyTermination }, "", false },
        { { Status::JSONParseFailure }, "NETWORK_CONNECTION_GAINED", true },
        { { Status::NetworkFailure }, "NETWORK_CONNECTION_LOST", false },
        { { Status::Unknown, 503 }, "", false },
        { { Status::BadStatus, 500 }, "NETWORK_CONNECTION_GAINED", true },
    };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        EXPECT_EQ (report (steps[i].response), steps[i].messages) << "step " << i;
        EXPECT_EQ (mRequests.hasNetworkConnection(), steps[i].connected) << "step " << i;
        EXPECT_TRUE (mRequests.connectionStatusInitialized());
    }

    // A forced report repeats its state's announcement; a request that does not report changes nothing.
    probe.forceConnectionStatusUpdate = true;
    EXPECT_EQ (report ({ Status::Success }), "NETWORK_CONNECTION_GAINED");
    probe.forceConnectionStatusUpdate = false;
    probe.reportsConnectionStatus = false;
    EXPECT_EQ (report ({ Status::NetworkFailure }), "");
    EXPECT_TRUE (mRequests.hasNetworkConnection());
}

TEST_F (RequestManager, LostConnectionsAndMaintenanceComeAndGoAsIssuesInTheQueue)
{
    // The queue's messages and the connectivity messages, in the order the message thread gets them.
    juce::StringArray seen;
    QRVMessageListener listener (&mLocator);
    for (const auto& name : { QRVActionableIssueManager::queueChangedMessage, QRVActionableIssueManager::showPopupMessage,
                              QRVRequestManager::connectionGainedMessage, QRVRequestManager::connectionLostMessage })
        listener.listenToMessage (name);
    listener.mMessageCallback = [&seen] (const QRVMessage* message) { seen.add (message->mName); };

    const auto queue = [this]
    {
        juce::StringArray headlines;
        for (const auto& issue : mIssues.getAllIssues())
            headlines.add (issue->getMessageToUser());
        return headlines.joinIntoString (", ");
    };

    // Each step: what the server does, then the messages and the queue that follow.
    struct Step { int code; bool reachable; juce::StringArray messages; const char* queued; };
    const Step steps[] = {
        { 503, true, { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP", "NETWORK_CONNECTION_LOST" }, "Maintenance Mode" },
        { 0, false, {}, "Maintenance Mode" },                                     // still unreachable: nothing new
        { 404, true, { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "ACTIONABLE_ISSUE_QUEUE_CHANGED", "NETWORK_CONNECTION_GAINED" }, "" },
        { 0, false, { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP", "NETWORK_CONNECTION_LOST" }, "Connection failed" },
        { 503, true, {}, "Connection failed" },                                   // unreachable either way
        { 200, true, { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "ACTIONABLE_ISSUE_QUEUE_CHANGED", "NETWORK_CONNECTION_GAINED" }, "" },
        { 500, true, {}, "" },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        mServer.setResponse (step.code, "answer");
        auto request = std::make_shared<QRVRequestBase> ("Probe", &mLocator);
        request->url = (step.reachable ? mServer.getBaseAddress() : unreachableAddress) + "/api/v1/health";
        seen.clear();
        mMessages.clear();

        mRequests.processRequest (request);
        ASSERT_TRUE (waitForAllRequestsCompleted()) << "step " << i;
        // The report travels from the worker through the message queue; give it time to land.
        qrvRunMessageLoopUntil ([&] { return seen.size() >= step.messages.size(); }, 2000);
        qrvRunMessageLoopFor (50);

        EXPECT_EQ (seen, step.messages) << "step " << i;
        EXPECT_EQ (queue(), step.queued) << "step " << i;
    }
}

TEST_F (RequestManager, ConcurrentSubmissionsFromManyThreadsRunEachRequestOnce)
{
    std::vector<std::shared_ptr<QRVRequestBase>> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back (std::make_shared<QRVPingTestRequest> (&mLocator));

    // Every thread submits every request; each object must still run exactly once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([this, &requests]
        {
            for (const auto& request : requests)
                EXPECT_EQ (mRequests.processRequest (request), request);
        });
    for (auto& thread : threads)
        thread.join();

    ASSERT_TRUE (waitForAllRequestsCompleted());
    EXPECT_EQ (mServer.getRequests().size(), requests.size());
    EXPECT_EQ (mFinishedRequestIds.size(), (int) requests.size());
}

// An instance that goes away cuts its requests loose instead of waiting for them: the manager lets
// go of the request still running at once, the request ends later on the process's pool while the
// retirement thread keeps it, and
// from the moment it was detached it touches nothing of the instance: no callback, no report.
TEST_F (RequestManager, DetachedRequestsFinishOnRetiredPoolsWithoutTouchingTheInstance)
{
    auto held = std::make_shared<HeldRequest> (&mLocator);
    std::atomic<int> callbacks { 0 };
    held->onSuccess = [&callbacks] (const QRVRequestResponse&) { ++callbacks; };
    held->onFailure = [&callbacks] (const QRVRequestResponse&) { ++callbacks; };

    ASSERT_EQ (mRequests.processRequest (held), held);
    ASSERT_TRUE (held->mStarted.wait (5000));
    EXPECT_EQ (held->getOwnerLink(), mRequests.getOwnerLink());

    mRequests.detachRunningRequests();
    mPools.releaseRunningJobs();

    // Returned while the request still runs: nothing waited for it.
    EXPECT_EQ (held->requestState.load(), QRVRequestBase::running);
    EXPECT_FALSE (mPools.anyActiveJobsMatchingType<HeldRequest>()) << "the manager still holds the request";
    EXPECT_TRUE (held->shouldExit());

    held->mRelease.signal();
    QRVThreadPoolRetirement::waitUntilIdle();
    EXPECT_FALSE (mPools.containsJob (held)) << "the retirement let go before the pool did";
    EXPECT_EQ (held->requestState.load(), QRVRequestBase::finished);
    EXPECT_EQ (callbacks.load(), 0);
    EXPECT_FALSE (mRequests.connectionStatusInitialized());
}

} // namespace
} // namespace QRVRequestManagerTest
