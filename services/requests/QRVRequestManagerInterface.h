#pragma once

#include "services/requests/QRVRequestOwnerLink.h"
#include "services/requests/QRVRequestResponse.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <unordered_map>

class QRVRequestBase;

/** The face of the instance's request manager, through which requests are queued as pool jobs and
    which keeps the instance's view of the backend's reachability. It owns the bookkeeping that
    every implementation shares. */
class QRVRequestManagerInterface
{
public:
    virtual ~QRVRequestManagerInterface() = default;

    /** Queues the request and starts it on its pool, unless the same request is still active.
        Returns the request now active under its identifier: the given one or the one already
        queued. Any thread. */
    virtual std::shared_ptr<QRVRequestBase> processRequest (std::shared_ptr<QRVRequestBase> request) = 0;

    /** Starts every request held back for later and forgets them. */
    virtual void processDelayedRequests() = 0;

    /** The last derived reachability of the backend; false until a response has set it. */
    virtual bool hasNetworkConnection() const = 0;
    /** Whether a response has set the reachability at least once. */
    virtual bool connectionStatusInitialized() const = 0;

    /** Called by every request when it completes, on the thread that ran it, with its final
        response, unless its pool job was asked to stop. */
    virtual void notifyOfConnectionStatus (QRVRequestBase* request, const QRVRequestResponse& response) = 0;

    /** The instance's link that every request it runs reaches it through (see
        QRVRequestOwnerLink); null where requests keep their own. Message thread. */
    virtual std::shared_ptr<QRVRequestOwnerLink> getOwnerLink() { return nullptr; }

protected:
    /** Requests submitted and not yet removed, keyed by their unique identifier. */
    std::unordered_map<juce::String, std::shared_ptr<QRVRequestBase>> mActiveRequests;
    /** Requests held back for a later submission, same key. */
    std::unordered_map<juce::String, std::shared_ptr<QRVRequestBase>> mDelayedRequests;
    /** Guards both maps; recursive, since queueing takes it again to start the job. */
    juce::CriticalSection mQueueLock;
};
