/*
 * Hands requests to the instance's thread pools as jobs and keeps the latest verdict on whether
 * the backend can be reached. A submitted request gets the shared owner link, enters the active
 * map under its key and goes to the pools; a timer then polls the pools, drops requests whose jobs
 * are gone and stops once the map is empty. Separately, a final response is reduced to reachable,
 * unreachable or nothing learnt, and a first, changed or forced verdict updates the issue queue
 * and is posted on the bus.
 */
#include "services/requests/QRVRequestManager.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"
#include "services/issues/QRVIssueConnectionFailed.h"
#include "services/issues/QRVIssueMaintenanceMode.h"
#include "services/requests/QRVRequestBase.h"
#include "services/requests/QRVRequestLoggingHelpers.h"

#include <optional>
#include <vector>

namespace
{
    /** Reachable, unreachable, or nothing learnt (std::nullopt) from one final response. */
    std::optional<bool> classifyReachability (const QRVRequestResponse& response)
    {
        const bool maintenance = response.code.has_value() && *response.code == 503;

        switch (response.status)
        {
            case QRVRequestCompletionStatus::Success:
            case QRVRequestCompletionStatus::JSONParseFailure:
                return true;
            case QRVRequestCompletionStatus::BadStatus:
                // A bad status still proves that the backend answered, so 404 or 500 counts as
                // reachable; only 503 makes it unreachable.
                return ! maintenance;
            case QRVRequestCompletionStatus::NetworkFailure:
                return false;
            case QRVRequestCompletionStatus::PermissionsFailure:
            case QRVRequestCompletionStatus::FileFailure:
            case QRVRequestCompletionStatus::EarlyTermination:
            case QRVRequestCompletionStatus::Unknown:
            default:
                // Local failures say nothing about the backend, unless it answered with maintenance.
                return maintenance ? std::optional<bool> (false) : std::nullopt;
        }
    }
}

QRVRequestManager::QRVRequestManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mOwnerLink (std::make_shared<QRVRequestOwnerLink> (processorInterface))
{
}

QRVRequestManager::~QRVRequestManager()
{
    stopTimer();
    // Cut before mQueueLock is taken: detaching waits for a use of the link already running, and
    // if that work calls processRequest it needs the same lock, so holding it here could hang both
    // threads.
    detachRunningRequests();

    const juce::ScopedLock lock (mQueueLock);
    // Gives up only this manager's shares; a request that something else still holds lives on.
    mActiveRequests.clear();
    mDelayedRequests.clear();
}

//==============================================================================
std::shared_ptr<QRVRequestBase> QRVRequestManager::processRequest (std::shared_ptr<QRVRequestBase> request)
{
    if (request == nullptr)
        return nullptr;

    // Held from the lookup to the hand-over, so two threads submitting the same request cannot
    // both find the key absent, and the timer cannot collect the entry before its job is in a
    // pool.
    const juce::ScopedLock lock (mQueueLock);
    const juce::String key (request->getUniqueIdentifier());

    if (const auto found = mActiveRequests.find (key); found != mActiveRequests.end())
    {
        mProcessorInterface->getLogStream() << QRVLog::debug << "request ignored due to matching data string: " << key;
        return found->second;
    }

    // Done only after the duplicate check: setOwnerLink writes without a lock, so it must not
    // touch a request that may already be running.
    request->setOwnerLink (mOwnerLink);
    // Must precede _processRequest, which takes a map size of 1 to mean that this request is the
    // first active one.
    mActiveRequests.emplace (key, request);
    mProcessorInterface->getLogStream() << QRVLog::trace
                                        << QRVRequestLoggingHelpers::getLogLinePreamble (request->requestId, request->name)
                                        << "added to request manager queue";
    _processRequest (request);
    mProcessorInterface->getLogStream() << QRVLog::trace << "requests not yet processed: " << _numRequestsNotYetProcessed();
    return request;
}

void QRVRequestManager::processDelayedRequests()
{
    // Covers both the loop and the clear, so an entry added under this lock by another thread
    // cannot be forgotten without being started.
    const juce::ScopedLock lock (mQueueLock);
    for (const auto& [key, request] : mDelayedRequests)
        _processRequest (request);
    mDelayedRequests.clear();
}

// False means either lost or not yet known; connectionStatusInitialized tells the two apart.
bool QRVRequestManager::hasNetworkConnection() const
{
    const juce::ScopedLock lock (mConnectionLock);
    return mIsConnected;
}

bool QRVRequestManager::connectionStatusInitialized() const
{
    const juce::ScopedLock lock (mConnectionLock);
    return mConnectionStatusInitialized;
}

void QRVRequestManager::notifyOfConnectionStatus (QRVRequestBase* request, const QRVRequestResponse& response)
{
    if (request == nullptr || ! request->reportsConnectionStatus)
        return;

    const auto reachable = classifyReachability (response);
    if (! reachable.has_value())
        return;

    const juce::ScopedLock lock (mConnectionLock);
    // The initialized flag lets the first verdict through even when it equals the starting value:
    // a first failure gives false against a false mIsConnected and must still be announced. Forced
    // requests announce an unchanged state again.
    if (mConnectionStatusInitialized && ! request->forceConnectionStatusUpdate && *reachable == mIsConnected)
        return;

    mConnectionStatusInitialized = true;
    mIsConnected = *reachable;

    if (mIsConnected)
    {
        _removeConnectionIssues();
        _postMessage (connectionGainedMessage);
        return;
    }

    // Suppression affects only the issue; the flags have changed and the lost message is still
    // posted.
    if (! request->suppressConnectionIssue)
        _raiseConnectionIssue (response.code.has_value() && *response.code == 503);
    _postMessage (connectionLostMessage);
}

void QRVRequestManager::detachRunningRequests()
{
    mOwnerLink->detach();
}

//==============================================================================
void QRVRequestManager::timerCallback()
{
    const juce::ScopedLock lock (mQueueLock);
    auto* pools = mProcessorInterface->getThreadPoolManagerInterface();

    for (auto entry = mActiveRequests.begin(); entry != mActiveRequests.end();)
    {
        const auto& [key, request] = *entry;
        const bool stillInAPool = pools != nullptr && pools->containsJob (request);
        // An entry goes only when its job has left the pools and it is not held back for later.
        if (stillInAPool || mDelayedRequests.count (key) > 0)
        {
            ++entry;
            continue;
        }

        // Built before the erase, because request refers into the map entry and dangles
        // afterwards.
        const auto preamble = QRVRequestLoggingHelpers::getLogLinePreamble (request->requestId, request->name);
        _postMessage (requestFinishedMessage, request->requestId);
        entry = mActiveRequests.erase (entry);
        mProcessorInterface->getLogStream() << QRVLog::trace << preamble << "removed from request manager queue\n"
                                            << "requests not yet processed: " << _numRequestsNotYetProcessed();
    }

    if (mActiveRequests.empty())
    {
        // Stopped before the message is posted, so that a listener queueing a new request during
        // the post leaves the timer running.
        stopTimer();
        _postMessage (allRequestsCompletedMessage);
    }
}

//==============================================================================
void QRVRequestManager::_removeConnectionIssues()
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    // A copy taken under the queue's lock: the message thread may change the queue meanwhile.
    const auto queued = issues->getAllIssues();
    // The unary plus turns both lambdas into the same function pointer type, which the braced list
    // needs to deduce its element type.
    for (const auto& isOfKind : { +[] (const QRVIssues::IssueBase* issue) { return dynamic_cast<const QRVIssues::ConnectionFailed*> (issue) != nullptr; },
                                  +[] (const QRVIssues::IssueBase* issue) { return dynamic_cast<const QRVIssues::MaintenanceMode*> (issue) != nullptr; } })
    {
        std::vector<std::shared_ptr<QRVIssues::IssueBase>> collected;
        for (const auto& issue : queued)
            if (isOfKind (issue.get()))
                collected.push_back (issue);

        for (const auto& issue : collected)
            issues->popActionableIssue (issue);
    }
}

void QRVRequestManager::_raiseConnectionIssue (bool maintenance)
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    std::shared_ptr<QRVIssues::IssueBase> issue;
    if (maintenance)
        issue = std::make_shared<QRVIssues::MaintenanceMode> (mProcessorInterface);
    else
        issue = std::make_shared<QRVIssues::ConnectionFailed> (mProcessorInterface);
    issues->addActionableIssue (std::move (issue), true, true);
}

void QRVRequestManager::_processRequest (const std::shared_ptr<QRVRequestBase>& request)
{
    const juce::ScopedLock lock (mQueueLock);

    if (! request->isSilent() && mActiveRequests.size() == 1)
        _postMessage (requestsStartedMessage);

    // Without pools the request stays listed until the next timerCallback, which finds it in no
    // pool and removes it.
    if (auto* pools = mProcessorInterface->getThreadPoolManagerInterface())
        pools->processJob (request, {}, {});
    else
        mProcessorInterface->getLogStream() << QRVLog::error
                                            << QRVRequestLoggingHelpers::getLogLinePreamble (request->requestId, request->name)
                                            << "not run: the instance has no thread pools";

    // Restarting an active timer only restarts its countdown.
    startTimer (COLLECT_PERIOD_MS);
}

void QRVRequestManager::_postMessage (const juce::String& name, const juce::var& value1)
{
    // Without a bus the message is dropped silently.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (name, value1);
}

int QRVRequestManager::_numRequestsNotYetProcessed() const
{
    // Reads both maps without locking; its callers already hold mQueueLock.
    return int (mActiveRequests.size() + mDelayedRequests.size());
}
