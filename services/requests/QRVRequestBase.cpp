/*
 * Carries one HTTP request from its start to its callbacks, on whichever thread calls
 * processBlocking. The request type picks the path: text kept in memory, a file written beside its
 * target, or a subclass's own work. The text and download paths each fix one deadline, run the
 * shared transfer through _run, and may repeat once against that same deadline. The response then
 * goes to _onRequestCompletion, which stores it, calls back while the owning instance is attached,
 * and reports the connection status. A stop comes from cancel() or from the pool job, and is
 * checked between steps as well as inside the transfer.
 */
#include "services/requests/QRVRequestBase.h"

#include "core/helpers/QRVVersion.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/settings/QRVFolderManager.h"
#include "platform/QRVJuceTextHelpers.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVHttpTransfer.h"
#include "services/requests/QRVRequestLoggingHelpers.h"
#include "services/requests/QRVRequestManagerInterface.h"
#include "services/requests/QRVRequestTimer.h"
#include "services/requests/QRVRequestType.h"

#include <map>
#include <nlohmann/json.hpp>

namespace
{
    /** Cancels the transfer when the pool job of the constructing thread is asked to stop, so that a
        stopping pool does not wait for a connection time-out. */
    class CancelTransferOnJobExit : private juce::Thread::Listener
    {
    public:
        // Must be constructed on the thread that runs the transfer, since the job is looked up
        // from the current thread. The transfer must outlive this object.
        explicit CancelTransferOnJobExit (QRVHttpTransfer& transfer)
            : mTransfer (transfer),
              mJob (juce::ThreadPoolJob::getCurrentThreadPoolJob())
        {
            // Null when processBlocking was called outside a pool; then cancel() on the request is
            // the way to stop it.
            if (mJob == nullptr)
                return;

            mJob->addListener (this);
            // A stop request that came before the listener was added would otherwise go unseen.
            if (mJob->shouldExit())
                mTransfer.cancel();
        }

        ~CancelTransferOnJobExit() override
        {
            if (mJob != nullptr)
                mJob->removeListener (this);
        }

    private:
        // Runs on the thread that signals the job, not on the one inside the transfer;
        // QRVHttpTransfer::cancel() takes a call from there and wakes the wait.
        void exitSignalSent() override { mTransfer.cancel(); }

        QRVHttpTransfer& mTransfer;
        juce::ThreadPoolJob* const mJob;
    };

    /** Where a "Location" leads from the address that answered with it: absolute, scheme-relative
        ("//host/path"), from the root ("/path") or beside the answering path. */
    juce::String resolveLocation (const juce::String& from, const juce::String& location)
    {
        if (location.contains ("://"))
            return location;

        const auto scheme = from.upToFirstOccurrenceOf ("://", false, false);
        if (location.startsWith ("//"))
            return scheme + ":" + location;

        const auto rest = from.fromFirstOccurrenceOf ("://", false, false);
        // The authority ends at the first of these characters, so a port stays part of the origin.
        // The result is -1 when the address has no path, query or fragment.
        const auto authorityEnd = rest.indexOfAnyOf ("/?#");
        const auto origin = scheme + "://" + (authorityEnd < 0 ? rest : rest.substring (0, authorityEnd));
        if (location.startsWith ("/"))
            return origin + location;

        const auto path = authorityEnd < 0 ? juce::String ("/") : rest.substring (authorityEnd).upToFirstOccurrenceOf ("?", false, false);
        // Keeps the path through its last slash: "/a/b?q=1" answering with "c" gives "/a/" and
        // then "/a/c".
        return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
    }
}

QRVRequestBase::QRVRequestBase (const juce::String& requestName, QRVProcessorInterface* processorInterface)
    : QRVThreadPoolJobBase (requestName),
      QRVProcessorAccess (processorInterface),
      name (requestName),
      requestId (_generateRequestId()),
      mOwnerLink (std::make_shared<QRVRequestOwnerLink> (processorInterface))
{
    requestState.store (created);
    extraHeaders.add ("User-Agent: Varnel Audio Client/" + QRVVersion::PRODUCT_NAME + "/" + QRVVersion::VERSION);
    // The same id goes into the log line preamble and the failure report, so a request can be
    // matched between the log and the header the backend receives.
    extraHeaders.add ("X-Request-ID: " + requestId);
}

QRVRequestBase::~QRVRequestBase() = default;

// The job counts as finished whatever the outcome, so the pool does not run it again after a
// failure; the result stays in lastResponse and has gone to the callbacks.
juce::ThreadPoolJob::JobStatus QRVRequestBase::runJob()
{
    processBlocking();
    return jobHasFinished;
}

// No retry unless a subclass asks for one; _mayRetry still limits a subclass that agrees each time
// to a single repeat.
bool QRVRequestBase::shouldRetry (const QRVRequestResponse&) { return false; }
bool QRVRequestBase::requiresFactoryFolder() const { return false; }
bool QRVRequestBase::isSilent() const { return false; }

// Joins the parts as "RequestID=<id>_ThreadPoolType=<number>". The id is random for each object,
// so two requests of the same kind get different keys.
std::string QRVRequestBase::getUniqueIdentifier() const
{
    // An ordered map, so that a later key joins in its sorted place.
    const std::map<std::string, std::string> parts {
        { "RequestID", requestId.toStdString() },
        { "ThreadPoolType", std::to_string (getThreadPoolType()) }
    };

    std::string key;
    for (const auto& [partName, value] : parts)
        key += (key.empty() ? "" : "_") + partName + "=" + value;
    return key;
}

// The hook for the Custom type. Without an override the request completes as Unknown, which
// carries no code and so ends in onFailure.
QRVRequestResponse QRVRequestBase::processCustom()
{
    return { QRVRequestCompletionStatus::Unknown };
}

//==============================================================================
QRVRequestResponse QRVRequestBase::processBlocking()
{
    _log ([this] (QRVProcessorInterface& instance) { instance.getLogStream() << QRVLog::info << _getLogLinePreamble() << "starting"; });
    requestState.store (running);

    // Stays Unknown when requestType holds a number that none of the cases below handles; an unset
    // type is taken as a text request.
    QRVRequestResponse response { QRVRequestCompletionStatus::Unknown };
    {
        QRVRequestTimer timer (*this);

        switch (requestType.value_or (int (QRVRequestType::StringResponse)))
        {
            case int (QRVRequestType::StringResponse): response = processStringResponse(); break;
            case int (QRVRequestType::Download):       response = processDownloadRequest(); break;
            case int (QRVRequestType::Custom):         response = processCustom(); break;
            default: break;
        }

        // Finished before the completion step, so the callbacks lie outside the timed span.
        timer.finish();
    }

    _onRequestCompletion (response);
    _log ([this] (QRVProcessorInterface& instance) { instance.getLogStream() << QRVLog::info << _getLogLinePreamble() << "finished"; });
    return response;
}

QRVRequestResponse QRVRequestBase::processStringResponse()
{
    // One deadline for the request, its retry included.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + responseDeadlineMs;
    // If this try uses 8 of 10 seconds, a retry has 2 left. With nothing left, the transfer
    // reports a time-out before it sends anything, and the result is a NetworkFailure.
    auto response = _fetchText (deadline);

    if (_mayRetry (response))
        return _fetchText (deadline);

    return response;
}

QRVRequestResponse QRVRequestBase::processDownloadRequest()
{
    if (_shouldStop())
        return { QRVRequestCompletionStatus::EarlyTermination };

    // Checked before the disk is touched, so a refused address leaves no folder behind.
    // PermissionsFailure also keeps it out of the retry below, which takes BadStatus alone.
    if (! QRVBackendHelpers::isAllowedDownloadAddress (url, *mOwnerLink))
    {
        _log ([this] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::error << _getLogLinePreamble() << "download refused: not an address of the download host: " << url;
        });
        return { QRVRequestCompletionStatus::PermissionsFailure };
    }

    if (const auto folder = downloadTarget.getParentDirectory(); ! folder.isDirectory())
        folder.createDirectory();

    if (downloadTarget.getFullPathName().isEmpty() || ! QRVFolderManager::verifyReadWriteAccess (downloadTarget))
        return { QRVRequestCompletionStatus::PermissionsFailure };

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + downloadDeadlineMs;
    auto response = _downloadToTarget (deadline);

    // Only an answer other than 200 is worth a second try; a local failure would fail again.
    if (response.status == QRVRequestCompletionStatus::BadStatus && _mayRetry (response))
        return _downloadToTarget (deadline);

    return response;
}

// The transfers here use just the text of this URL, with its query parameters. The body they send
// is taken from postBody in _makeExchange, not from the POST data attached here.
juce::URL QRVRequestBase::getURL() const
{
    juce::URL address (url);
    if (postBody.isNotEmpty())
        address = address.withPOSTData (juce::MemoryBlock (postBody.toRawUTF8(), postBody.getNumBytesAsUTF8()));

    const auto& keys = queryParameters.getAllKeys();
    const auto& values = queryParameters.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        address = address.withParameter (keys[i], values[i]);

    return address;
}

//==============================================================================
void QRVRequestBase::_onRequestCompletion (QRVRequestResponse response)
{
    lastResponse = std::move (response);
    const auto& finalResponse = *lastResponse;
    // Read once, before the callbacks: a callback that calls cancel() does not hold back the
    // connection report of an answer that had already come. A request stopped earlier still gets
    // its callback, but no report.
    const bool stopped = _shouldStop();

    // Callbacks, log and report only while the instance is there: a detached request ends quietly.
    const bool attached = mOwnerLink->use ([&] (QRVProcessorInterface& instance)
    {
        instance.getLogStream() << QRVLog::trace << _getLogLinePreamble() << "completed with status "
                                << completionStatusToString (finalResponse.status) << "; dispatching callbacks";

        // Both callbacks must be set for either to run; a request with just one of them gets no
        // call at all.
        if (onSuccess && onFailure)
        {
            if (finalResponse.hasCode200())
                onSuccess (finalResponse);
            else
                onFailure (finalResponse);
        }
    });

    // Set after the callbacks have returned, so whoever sees the finished state knows that they
    // are no longer running.
    requestState.store (finished);

    if (! attached || finalResponse.hasCode200())
    {
        _reportConnectionStatus (stopped);
        return;
    }

    _log ([&] (QRVProcessorInterface& instance)
    {
        const auto* logger = instance.getLogger();
        // The full report is built at Debug level or a more verbose one; otherwise, or with no
        // logger, a single line with status and code is written.
        const bool detailed = logger != nullptr && logger->getLogLevel() <= QRVLogLevel::Debug;
        auto stream = instance.getLogStream();
        stream << QRVLog::warn;

        if (detailed)
        {
            stream << _getFailureReport (finalResponse);
            return;
        }

        stream << _getLogLinePreamble() << "request failed. status=" << completionStatusToString (finalResponse.status);
        if (finalResponse.code.has_value())
            stream << " code=" << *finalResponse.code;
    });

    _reportConnectionStatus (stopped);
}

void QRVRequestBase::_reportConnectionStatus (bool stopped)
{
    // A stopped job's outcome says nothing about the backend.
    if (stopped || ! lastResponse.has_value())
        return;

    _log ([this] (QRVProcessorInterface& instance)
    {
        if (auto* requests = instance.getRequestManagerInterface())
            requests->notifyOfConnectionStatus (this, *lastResponse);
    });
}

juce::String QRVRequestBase::_getFailureReport (const QRVRequestResponse& response) const
{
    const juce::String rule ("=============================================================");
    juce::String report;
    report << rule << "\n"
           << "==================  BEGIN REQUEST FAILURE  ==================" << "\n"
           << "RID: " << requestId << "\n"
           << "Name: " << name << "\n"
           << "Status: \"" << completionStatusToString (response.status) << "\"";
    if (response.code.has_value())
        report << " Code: " << *response.code;
    report << "\n" << "Endpoint: " << url << "\n";

    if (! extraHeaders.isEmpty())
    {
        auto headers = nlohmann::json::array();
        for (const auto& line : extraHeaders)
            headers.push_back (line.toStdString());
        // The replace handler turns bytes that are not valid UTF-8 into a substitute character;
        // the default handler would throw out of the failure path.
        report << "Extra Headers: " << juce::String (headers.dump (2, ' ', false, nlohmann::json::error_handler_t::replace)) << "\n";
    }

    report << "Query Parameters:" << "\n" << QRVRequestLoggingHelpers::getFilteredQueryParameters (queryParameters) << "\n";

    if (postBody.isNotEmpty())
        report << "Post Body Data:" << "\n" << postBody << "\n";

    report << (response.text.has_value() ? "Response Text: " + *response.text : juce::String ("No response text.")) << "\n"
           << "==================   END REQUEST FAILURE   ==================" << "\n"
           << rule << "\n";
    return report;
}

juce::String QRVRequestBase::_getLogLinePreamble() const
{
    return QRVRequestLoggingHelpers::getLogLinePreamble (requestId, name);
}

// Decides on the second try and also uses it up: a true result sets hasRetried, so call this only
// when the repeat will follow. shouldRetry is asked last, and thus not for a success, a stopped
// request or one that has already been repeated.
bool QRVRequestBase::_mayRetry (const QRVRequestResponse& response)
{
    if (response.hasCode200() || _shouldStop() || hasRetried || ! shouldRetry (response))
        return false;

    _log ([&] (QRVProcessorInterface& instance)
    {
        auto stream = instance.getLogStream();
        stream << QRVLog::warn << _getLogLinePreamble() << "retrying after response status " << completionStatusToString (response.status);
        if (response.code.has_value())
            stream << " code=" << *response.code;
    });

    hasRetried = true;
    return true;
}

QRVHttpTransfer::Exchange QRVRequestBase::_makeExchange (const juce::String& address, const juce::StringArray& headerLines, double deadline) const
{
    QRVHttpTransfer::Exchange exchange;
    exchange.address = address;
    // A body makes it a POST even without usePost, and usePost alone sends a POST with an empty
    // body. The stall limits keep the defaults of Exchange: under 100 bytes a second for 5 seconds
    // fails.
    exchange.post = usePost || postBody.isNotEmpty();
    exchange.postBody = postBody;
    exchange.headerLines = headerLines;
    exchange.connectionTimeoutMs = CONNECTION_TIMEOUT_MS;
    exchange.deadline = deadline;
    return exchange;
}

// Runs the transfer and reduces its outcome to what the callers tell apart: complete, stopped,
// refused by their own callback, or broken. deadlineMs is used for the log text alone; the limit
// that counts is exchange.deadline.
QRVRequestBase::ReadOutcome QRVRequestBase::_run (const QRVHttpTransfer::Exchange& exchange,
                                                  const QRVHttpTransfer::HeadCallback& onHead,
                                                  const QRVHttpTransfer::BodyCallback& onBody,
                                                  int deadlineMs)
{
    // The lambda ends the guard's life with the transfer, so the job listener is already removed
    // when the outcome is judged.
    const auto outcome = [&]
    {
        const CancelTransferOnJobExit cancelOnExit (mTransfer);
        return mTransfer.run (exchange, onHead, onBody);
    }();

    // A stop wins over the transfer's own outcome: even a complete answer is dropped if the stop
    // came while its last bytes arrived.
    if (outcome == QRVHttpTransfer::Outcome::cancelled || _shouldStop())
        return ReadOutcome::stopped;

    switch (outcome)
    {
        case QRVHttpTransfer::Outcome::complete: return ReadOutcome::complete;
        case QRVHttpTransfer::Outcome::refused:  return ReadOutcome::refused;
        case QRVHttpTransfer::Outcome::timedOut:
            _log ([this, deadlineMs] (QRVProcessorInterface& instance)
            {
                instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "answer not complete within " << deadlineMs << " ms";
            });
            return ReadOutcome::broken;
        case QRVHttpTransfer::Outcome::cancelled:
        case QRVHttpTransfer::Outcome::failed:
        default:
            return ReadOutcome::broken;
    }
}

// Fetches the answer into memory, following redirects within the first address's origin. The
// callbacks leave their reason for refusing in redirected or tooLarge, which are read after _run
// returns; the same exchange is then changed and sent again for the next hop, still under the one
// deadline.
QRVRequestResponse QRVRequestBase::_fetchText (double deadline)
{
    if (_shouldStop())
        return { QRVRequestCompletionStatus::EarlyTermination };

    // A copy, because a retry comes through here again: adding to extraHeaders itself would send
    // Content-Type twice on the second try.
    auto headers = extraHeaders;
    if (contentType.isNotEmpty())
        headers.add ("Content-Type: " + contentType);

    const auto firstAddress = getURL().toString (true);
    auto exchange = _makeExchange (firstAddress, headers, deadline);

    // Counts the redirects already followed. With a limit of 2, the answers at counts 0 and 1 may
    // redirect, while a 3xx at count 2 is read like an ordinary answer and ends as BadStatus. This
    // also ends a redirect loop.
    for (int redirects = 0;; ++redirects)
    {
        QRVHttpTransfer::Head head;
        bool redirected = false, tooLarge = false;
        juce::MemoryOutputStream body;

        const auto outcome = _run (exchange,
                                   [&] (const QRVHttpTransfer::Head& answered)
                                   {
                                       head = answered;
                                       // A redirect that may still be followed is not read further.
                                       redirected = head.statusCode >= 300 && head.statusCode < 400
                                                    && head.location.isNotEmpty() && redirects < MAX_REDIRECTS;
                                       return ! redirected;
                                   },
                                   [&] (const char* data, size_t numBytes)
                                   {
                                       // Tested before the write, so the buffer does not grow past
                                       // the limit, even when the answer announced no length.
                                       tooLarge = (juce::int64) (body.getDataSize() + numBytes) > maxResponseBytes;
                                       return ! tooLarge && body.write (data, numBytes);
                                   },
                                   responseDeadlineMs);

        if (outcome == ReadOutcome::stopped)
            return { QRVRequestCompletionStatus::EarlyTermination };
        if (outcome == ReadOutcome::broken)
            return { QRVRequestCompletionStatus::NetworkFailure };

        if (tooLarge)
        {
            _log ([this] (QRVProcessorInterface& instance)
            {
                instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "answer larger than " << maxResponseBytes << " bytes; dropped";
            });
            return { QRVRequestCompletionStatus::BadStatus, head.statusCode };   // answered, but not kept
        }

        if (redirected)
        {
            // Only within the backend's own origin: an answer from elsewhere is no answer of ours.
            const auto target = resolveLocation (exchange.address, head.location);
            // Compared with the first address, not the previous hop, so that a chain of redirects
            // cannot drift to another origin step by step.
            if (! QRVBackendHelpers::isSameOrigin (target, firstAddress))
            {
                _log ([this, &target] (QRVProcessorInterface& instance)
                {
                    instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "redirect refused: not the backend's own host: " << target;
                });
                return { QRVRequestCompletionStatus::BadStatus, head.statusCode };
            }

            // As browsers do: only 307 and 308 repeat a POST; the others fetch the new address.
            if (head.statusCode != 307 && head.statusCode != 308)
            {
                exchange.post = false;
                exchange.postBody = {};
            }
            exchange.address = target;
            continue;
        }

        // With redirects and oversized answers dealt with above, a refusal that gets here means
        // that the memory stream could not take the data.
        if (outcome != ReadOutcome::complete)
            return { QRVRequestCompletionStatus::NetworkFailure };

        const auto code = head.statusCode;
        // An answer that no juce::String can hold safely is kept as no text (QRVJuceTextHelpers).
        const auto* bytes = static_cast<const char*> (body.getData());
        const auto text = QRVJuceTextHelpers::isSafeJuceText (bytes, body.getDataSize())
                              ? juce::String::createStringFromData (bytes, (int) body.getDataSize())
                              : juce::String();
        // Success means exactly 200; a 201 or 204 comes back as BadStatus with its code and text.
        return { code == 200 ? QRVRequestCompletionStatus::Success : QRVRequestCompletionStatus::BadStatus, code, text };
    }
}

// One download try. The callbacks record why they refused in head, tooLarge and writeFailed, and
// the checks after the transfer turn these into a status. On each failing path the target keeps
// its old content, and the temporary file is deleted when its object goes out of scope.
QRVRequestResponse QRVRequestBase::_downloadToTarget (double deadline)
{
    if (_shouldStop())
        return { QRVRequestCompletionStatus::EarlyTermination };

    // The download lands in a file beside the target and replaces it only once it is whole.
    juce::TemporaryFile temporary (downloadTarget);
    std::unique_ptr<juce::FileOutputStream> file;
    // A status code of 0 after the transfer means that no head arrived, which sets a lost
    // connection apart from a refused answer.
    QRVHttpTransfer::Head head;
    bool tooLarge = false, writeFailed = false;

    // The download host serves the file itself: no redirect may lead elsewhere (a 3xx is the
    // answer), and the request's own header lines are not sent.
    auto exchange = _makeExchange (getURL().toString (true), {}, deadline);
    exchange.post = false;

    const auto outcome = _run (exchange,
                               [&] (const QRVHttpTransfer::Head& answered)
                               {
                                   head = answered;
                                   if (head.statusCode != 200)
                                       return false;

                                   // An unannounced length is -1 and passes here; the count in the
                                   // body callback then enforces the limit.
                                   tooLarge = head.contentLength > maxDownloadBytes;
                                   if (tooLarge)
                                       return false;

                                   // Opened once the head is accepted, so the body callback can
                                   // rely on a stream being there, and an empty 200 answer still
                                   // produces an empty file.
                                   file = std::make_unique<juce::FileOutputStream> (temporary.getFile());
                                   writeFailed = ! file->openedOk();
                                   return ! writeFailed;
                               },
                               [&] (const char* data, size_t numBytes)
                               {
                                   // Counts what was written plus the new piece: with a limit of
                                   // 1000 and 900 written, a piece of 200 makes 1100 and is
                                   // refused before it reaches the file.
                                   tooLarge = (juce::int64) file->getPosition() + (juce::int64) numBytes > maxDownloadBytes;
                                   writeFailed = ! tooLarge && ! file->write (data, numBytes);
                                   return ! tooLarge && ! writeFailed;
                               },
                               downloadDeadlineMs);

    if (file != nullptr)
    {
        // A last flush that the disk cuts short sets no failure on the stream: the file's size
        // must be every byte the stream took.
        file->flush();
        const auto accepted = file->getPosition();
        writeFailed = writeFailed || file->getStatus().failed();
        // Closed before the size is read and before the target is replaced; Windows would not move
        // a file that is still open here.
        file.reset();
        writeFailed = writeFailed || temporary.getFile().getSize() != accepted;
    }

    // The order of these checks matters. A stop comes first because it can leave any of the other
    // signs behind, and the status code comes before the outcome because a non-200 head was
    // refused by the callback and would otherwise pass for a network failure.
    if (outcome == ReadOutcome::stopped)
        return { QRVRequestCompletionStatus::EarlyTermination };
    if (head.statusCode != 0 && head.statusCode != 200)
        return { QRVRequestCompletionStatus::BadStatus, head.statusCode };
    if (tooLarge)
    {
        _log ([this] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "download refused: larger than " << maxDownloadBytes << " bytes";
        });
        return { QRVRequestCompletionStatus::FileFailure };
    }
    if (writeFailed)
        return { QRVRequestCompletionStatus::FileFailure };
    if (outcome != ReadOutcome::complete)
        return { QRVRequestCompletionStatus::NetworkFailure };

    if (! temporary.overwriteTargetFileWithTemporary())
        return { QRVRequestCompletionStatus::FileFailure };

    return { QRVRequestCompletionStatus::Success, 200, std::nullopt };
}

// The request's flag is set before the transfer is woken, so the running thread already sees the
// stop when it returns. Neither flag is cleared here: a cancelled request stays cancelled, and
// running it again ends early.
void QRVRequestBase::cancel()
{
    mCancelled.store (true);
    mTransfer.cancel();
}

bool QRVRequestBase::_shouldStop() const
{
    return mCancelled.load() || _currentJobShouldExit();
}

// False on a thread that runs no pool job, where the request's own flag alone decides.
bool QRVRequestBase::_currentJobShouldExit()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

juce::String QRVRequestBase::_generateRequestId()
{
    // A generator local to the call, so requests built on several threads at once share no random
    // state.
    juce::Random random;
    random.setSeedRandomly();

    juce::uint8 bytes[16];
    for (auto& byte : bytes)
        byte = (juce::uint8) random.nextInt (256);

    // Version 4, variant 10xx: a random UUID.
    bytes[6] = (juce::uint8) (0x40 | (bytes[6] & 0x0f));
    // Keeps two random bits of the upper half and sets its top bits to 10: 0xf7 becomes 0xb7, as
    // 15 & 3 is 3 and 8 + 3 is 11.
    bytes[8] = (juce::uint8) (((8 + ((bytes[8] >> 4) & 3)) << 4) | (bytes[8] & 0x0f));

    static constexpr const char* digits = "0123456789abcdef";
    juce::String id;
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
        // characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id << "-";
        id << juce::String::charToString (digits[bytes[i] >> 4]) << juce::String::charToString (digits[bytes[i] & 0x0f]);
    }
    return id;
}
