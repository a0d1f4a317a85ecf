#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "services/requests/QRVRequestManagerInterface.h"

#include <juce_events/juce_events.h>

/** Queues the instance's requests as pool jobs, drops a second submission of a request that is
    still active, collects finished requests and tracks whether the backend is reachable.

    Notes:
    - mQueueLock guards the two maps; it is held while the thread-pool manager is called and while
      the networking messages are posted. mConnectionLock guards the two connectivity flags and is
      held while a change of connectivity raises or removes its issues and is announced (the issue
      queue posts without its own lock held, so no listener meets both). The two are never held
      together.
    - Finished requests are collected by polling every 100 ms on the message thread, and only while
      requests are active: nothing waits for a request on the message thread. */
class QRVRequestManager : public QRVRequestManagerInterface,
                          public QRVProcessorAccess,
                          public juce::Timer
{
public:
    static constexpr int COLLECT_PERIOD_MS = 100;

    explicit QRVRequestManager (QRVProcessorInterface* processorInterface);
    ~QRVRequestManager() override;

    //==============================================================================
    std::shared_ptr<QRVRequestBase> processRequest (std::shared_ptr<QRVRequestBase> request) override;
    void processDelayedRequests() override;
    bool hasNetworkConnection() const override;
    bool connectionStatusInitialized() const override;
    void notifyOfConnectionStatus (QRVRequestBase* request, const QRVRequestResponse& response) override;
    std::shared_ptr<QRVRequestOwnerLink> getOwnerLink() override { return mOwnerLink; }

    /** Message thread, when the instance goes away: cuts every request's way back to it, so that
        the requests still in flight may finish on their pools without it. Waits only for a
        completion already running. */
    void detachRunningRequests();

    /** Message thread: forgets the requests whose jobs have left the pools, announcing each, and
        stops once none is left. */
    void timerCallback() override;

    //==============================================================================
    inline static const juce::String requestsStartedMessage { "NETWORKING_REQUESTS_STARTED" };
    inline static const juce::String requestFinishedMessage { "REQUEST_FINISHED" };
    inline static const juce::String allRequestsCompletedMessage { "ALL_NETWORKING_REQUESTS_COMPLETED" };
    inline static const juce::String connectionGainedMessage { "NETWORK_CONNECTION_GAINED" };
    inline static const juce::String connectionLostMessage { "NETWORK_CONNECTION_LOST" };

private:
    /** Hands one request to the thread-pool manager; under mQueueLock. */
    void _processRequest (const std::shared_ptr<QRVRequestBase>& request);
    void _postMessage (const juce::String& name, const juce::var& value1 = {});
    /** Takes every queued connection-failed and maintenance issue out of the issue queue. */
    void _removeConnectionIssues();
    /** Queues the issue for a lost backend, shown at once; the queue drops a second one alike. */
    void _raiseConnectionIssue (bool maintenance);
    int _numRequestsNotYetProcessed() const;

    const std::shared_ptr<QRVRequestOwnerLink> mOwnerLink;
    bool mIsConnected = false;
    bool mConnectionStatusInitialized = false;
    juce::CriticalSection mConnectionLock;

    JUCE_DECLARE_NON_COPYABLE (QRVRequestManager)
};
