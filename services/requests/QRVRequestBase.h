#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVThreadPoolJobBase.h"
#include "services/requests/QRVRequestOwnerLink.h"
#include "services/requests/QRVRequestResponse.h"

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>
#include <optional>
#include <string>

/** One HTTP exchange with the maker's backend: the record of everything it needs and, queued
    through the request manager, a pool job (type 0 unless a subclass picks another).

    The fields are set before the request is queued and left alone while it runs; the running thread
    alone writes lastResponse and hasRetried. Callbacks run on that thread, never on the message
    thread. Failures end as a status in the response, never as an exception.

    A run honours the stop request of the pool job on its thread (the request's own job, or the job
    that runs it with processBlocking): a connection in progress is cancelled at once.

    A running request reaches its instance only through its owner link (QRVRequestOwnerLink): its
    own until the request manager (or the job that runs it) hands it the instance's shared one,
    which the instance detaches before it goes away. A detached request finishes silently. */
class QRVRequestBase : public QRVThreadPoolJobBase,
                       public QRVProcessorAccess
{
public:
    /** How long a text request waits for its connection (an answer that stalls as long fails too).
        Short, because a pool that is being stopped waits for its running requests. */
    static constexpr int CONNECTION_TIMEOUT_MS = 3000;
    static constexpr int MAX_REDIRECTS = 3;

    enum RequestState { created = 0, running = 1, finished = 2 };

    /** Generates requestId and adds the "User-Agent" and "X-Request-ID" header lines. */
    QRVRequestBase (const juce::String& requestName, QRVProcessorInterface* processorInterface);
    ~QRVRequestBase() override;

    /** The pool entry: processBlocking, and never asks to run again. */
    JobStatus runJob() override;

    virtual bool shouldRetry (const QRVRequestResponse& response);
    virtual bool requiresFactoryFolder() const;
    /** A silent request does not announce the start of networking on the bus. */
    virtual bool isSilent() const;
    /** The request manager's de-duplication key: "RequestID=<id>_ThreadPoolType=<type>". The id is
        random, so only the same object submitted twice shares a key. */
    virtual std::string getUniqueIdentifier() const;
    /** The body of a Custom request; Unknown unless overridden. */
    virtual QRVRequestResponse processCustom();

    /** Runs the request on the calling thread and returns its final response, after the callbacks
        and the connectivity report. */
    QRVRequestResponse processBlocking();

    /** GET (or POST) of the address, the answer kept as text; one retry where shouldRetry agrees. */
    QRVRequestResponse processStringResponse();

    /** The address with the post body (when there is one) and the query parameters in order. */
    juce::URL getURL() const;

    /** Replaces the request's way back to its instance; before the request runs. */
    void setOwnerLink (std::shared_ptr<QRVRequestOwnerLink> link) { mOwnerLink = std::move (link); }
    const std::shared_ptr<QRVRequestOwnerLink>& getOwnerLink() const noexcept { return mOwnerLink; }

    //==============================================================================
    juce::String name;
    /** Called with the final response when it carries code 200; onFailure otherwise. Neither is
        called unless both are set. */
    std::function<void (const QRVRequestResponse&)> onSuccess;
    std::function<void (const QRVRequestResponse&)> onFailure;
    std::optional<QRVRequestResponse> lastResponse;

    bool usePost = false;
    /** Base address and path, without query. */
    juce::String url;
    juce::StringPairArray queryParameters { true };
    juce::String postBody;
    juce::String contentType;
    /** Complete header lines, "Name: value". */
    juce::StringArray extraHeaders;
    juce::String downloadLabel;
    juce::File downloadTarget;
    juce::String requestId;
    /** A QRVRequestType; absent means StringResponse. */
    std::optional<int> requestType;
    std::atomic<int> requestState { created };
    bool hasRetried = false;
    /** Completion updates the request manager's connectivity state. */
    bool reportsConnectionStatus = true;
    bool forceConnectionStatusUpdate = false;
    /** Losing connectivity on this request raises no user-facing issue. */
    bool suppressConnectionIssue = false;

protected:
    /** Stores the response, runs the callbacks, logs a failure and reports to the request manager
        (unless the job on this thread was asked to stop). */
    void _onRequestCompletion (QRVRequestResponse response);

    juce::String _getLogLinePreamble() const;

    /** Writes a log line through the owner link (nothing once detached). */
    template <typename Writer>
    void _log (Writer&& writer)
    {
        mOwnerLink->use ([&writer] (QRVProcessorInterface& instance) { writer (instance); });
    }

private:
    QRVRequestResponse _fetchText();

    std::shared_ptr<QRVRequestOwnerLink> mOwnerLink;

    static bool _currentJobShouldExit();
    static juce::String _generateRequestId();

    JUCE_DECLARE_NON_COPYABLE (QRVRequestBase)
};
