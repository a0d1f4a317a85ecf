#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVThreadPoolJobBase.h"
#include "services/requests/QRVHttpTransfer.h"
#include "services/requests/QRVRequestOwnerLink.h"
#include "services/requests/QRVRequestResponse.h"

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <string>

/** One HTTP exchange with the maker's backend: the record of everything it needs and, queued
    through the request manager, a pool job (type 0 unless a subclass picks another).

    The fields are set before the request is queued and left alone while it runs; the running thread
    alone writes lastResponse and hasRetried. Callbacks run on that thread, never on the message
    thread. Failures end as a status in the response, never as an exception.

    A run honours the stop request of the pool job on its thread (the request's own job, or the job
    that runs it with processBlocking), and cancel() from any thread: a connection in progress is
    ended at once (QRVHttpTransfer). Every run has a deadline for all of it, connection, redirects,
    answer and retry together.

    A running request reaches its instance only through its owner link (QRVRequestOwnerLink): its
    own until the request manager (or the job that runs it) hands it the instance's shared one,
    which the instance detaches before it goes away. A detached request finishes silently. */
class QRVRequestBase : public QRVThreadPoolJobBase,
                       public QRVProcessorAccess
{
public:
    /** How long a request waits for its connection; an answer that stalls (below 100 bytes a
        second for 5 s) fails too. A stopping pool does not wait for it: the transfer is cancelled. */
    static constexpr int CONNECTION_TIMEOUT_MS = 5000;
    /** Redirects a text request follows, each only within the origin (scheme, host, port) of its
        first address; one more, or one elsewhere, is the answer (BadStatus with its code).
        Downloads follow none. */
    static constexpr int MAX_REDIRECTS = 3;
    /** Defaults of the limits below. The backend's text answers are a few kilobytes. */
    static constexpr juce::int64 MAX_RESPONSE_BYTES = 1 << 20;
    static constexpr int RESPONSE_DEADLINE_MS = 30000;
    static constexpr juce::int64 MAX_DOWNLOAD_BYTES = juce::int64 (1) << 30;
    static constexpr int DOWNLOAD_DEADLINE_MS = 30 * 60 * 1000;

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

    /** GET (or POST) of the address, the answer kept as text; one retry where shouldRetry agrees.
        At most maxResponseBytes, everything (retry included) within responseDeadlineMs: a larger
        answer is dropped (BadStatus, no text), a slower or broken one, or one shorter than its
        announced length, is a NetworkFailure. */
    QRVRequestResponse processStringResponse();

    /** Downloads the address into downloadTarget: only an address of the download host
        (QRVBackendHelpers::isAllowedDownloadAddress), at most maxDownloadBytes, written to a
        temporary file beside the target that replaces it only when the whole file has arrived. One
        retry on an answer other than 200 where shouldRetry agrees, everything within
        downloadDeadlineMs. Reads on the calling thread; nothing waits by spinning. */
    QRVRequestResponse processDownloadRequest();

    /** The address with the post body (when there is one) and the query parameters in order. */
    juce::URL getURL() const;

    /** Any thread: ends the run under way at once (EarlyTermination, no connectivity report), and
        any later run before it starts. For a sender that must not wait for the network. */
    void cancel();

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

    /** Limits of one run: text answers, then downloads; each deadline bounds the whole run. */
    juce::int64 maxResponseBytes = MAX_RESPONSE_BYTES;
    int responseDeadlineMs = RESPONSE_DEADLINE_MS;
    juce::int64 maxDownloadBytes = MAX_DOWNLOAD_BYTES;
    int downloadDeadlineMs = DOWNLOAD_DEADLINE_MS;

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
    friend class QRVRequestTimer;

    enum class ReadOutcome { complete, stopped, broken, refused };

    QRVRequestResponse _fetchText (double deadline);
    QRVRequestResponse _downloadToTarget (double deadline);
    QRVHttpTransfer::Exchange _makeExchange (const juce::String& address, const juce::StringArray& headerLines, double deadline) const;
    /** Runs one exchange, cancelled when the pool job on this thread is asked to stop; a deadline
        that passed is logged with deadlineMs. */
    ReadOutcome _run (const QRVHttpTransfer::Exchange& exchange,
                      const QRVHttpTransfer::HeadCallback& onHead,
                      const QRVHttpTransfer::BodyCallback& onBody,
                      int deadlineMs);
    /** Whether to run once more after this response; logs the retry and uses it up. */
    bool _mayRetry (const QRVRequestResponse& response);
    void _reportConnectionStatus (bool stopped);
    /** The many-line report of a failed request that a TRACE or DEBUG log gets. */
    juce::String _getFailureReport (const QRVRequestResponse& response) const;

    /** Cancelled, or the pool job on this thread asked to stop. */
    bool _shouldStop() const;

    std::shared_ptr<QRVRequestOwnerLink> mOwnerLink;
    QRVHttpTransfer mTransfer;
    std::atomic<bool> mCancelled { false };

    static bool _currentJobShouldExit();
    static juce::String _generateRequestId();

    JUCE_DECLARE_NON_COPYABLE (QRVRequestBase)
};
