#include "services/requests/QRVRequestBase.h"

#include "core/helpers/QRVVersion.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/settings/QRVFolderManager.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVRequestLoggingHelpers.h"
#include "services/requests/QRVRequestManagerInterface.h"
#include "services/requests/QRVRequestTimer.h"
#include "services/requests/QRVRequestType.h"

#include <map>
#include <nlohmann/json.hpp>

namespace
{
    /** Cancels the stream when the pool job of the constructing thread is asked to stop, so that a
        stopping pool does not wait for a connection time-out. */
    class CancelStreamOnJobExit : private juce::Thread::Listener
    {
    public:
        explicit CancelStreamOnJobExit (juce::WebInputStream& stream)
            : mStream (stream),
              mJob (juce::ThreadPoolJob::getCurrentThreadPoolJob())
        {
            if (mJob == nullptr)
                return;

            mJob->addListener (this);
            // A stop request that came before the listener was added would otherwise go unseen.
            if (mJob->shouldExit())
                mStream.cancel();
        }

        ~CancelStreamOnJobExit() override
        {
            if (mJob != nullptr)
                mJob->removeListener (this);
        }

    private:
        void exitSignalSent() override { mStream.cancel(); }

        juce::WebInputStream& mStream;
        juce::ThreadPoolJob* const mJob;
    };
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
    extraHeaders.add ("X-Request-ID: " + requestId);
}

QRVRequestBase::~QRVRequestBase() = default;

juce::ThreadPoolJob::JobStatus QRVRequestBase::runJob()
{
    processBlocking();
    return jobHasFinished;
}

bool QRVRequestBase::shouldRetry (const QRVRequestResponse&) { return false; }
bool QRVRequestBase::requiresFactoryFolder() const { return false; }
bool QRVRequestBase::isSilent() const { return false; }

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

QRVRequestResponse QRVRequestBase::processCustom()
{
    return { QRVRequestCompletionStatus::Unknown };
}

//==============================================================================
QRVRequestResponse QRVRequestBase::processBlocking()
{
    _log ([this] (QRVProcessorInterface& instance) { instance.getLogStream() << QRVLog::info << _getLogLinePreamble() << "starting"; });
    requestState.store (running);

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

        timer.finish();
    }

    _onRequestCompletion (response);
    _log ([this] (QRVProcessorInterface& instance) { instance.getLogStream() << QRVLog::info << _getLogLinePreamble() << "finished"; });
    return response;
}

QRVRequestResponse QRVRequestBase::processStringResponse()
{
    auto response = _fetchText();

    if (_mayRetry (response))
        return processStringResponse();

    return response;
}

QRVRequestResponse QRVRequestBase::processDownloadRequest()
{
    if (_currentJobShouldExit())
        return { QRVRequestCompletionStatus::EarlyTermination };

    if (! QRVBackendHelpers::isAllowedDownloadAddress (url, mProcessorInterface))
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

    auto response = _downloadToTarget();

    // Only an answer other than 200 is worth a second try; a local failure would fail again.
    if (response.status == QRVRequestCompletionStatus::BadStatus && _mayRetry (response))
        return _downloadToTarget();

    return response;
}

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
    const bool stopped = _currentJobShouldExit();

    // Callbacks, log and report only while the instance is there: a detached request ends quietly.
    const bool attached = mOwnerLink->use ([&] (QRVProcessorInterface& instance)
    {
        instance.getLogStream() << QRVLog::trace << _getLogLinePreamble() << "completed with status "
                                << completionStatusToString (finalResponse.status) << "; dispatching callbacks";

        if (onSuccess && onFailure)
        {
            if (finalResponse.hasCode200())
                onSuccess (finalResponse);
            else
                onFailure (finalResponse);
        }
    });

    requestState.store (finished);

    if (! attached || finalResponse.hasCode200())
    {
        _reportConnectionStatus (stopped);
        return;
    }

    _log ([&] (QRVProcessorInterface& instance)
    {
        const auto* logger = instance.getLogger();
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

bool QRVRequestBase::_mayRetry (const QRVRequestResponse& response)
{
    if (response.hasCode200() || _currentJobShouldExit() || hasRetried || ! shouldRetry (response))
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

std::unique_ptr<juce::WebInputStream> QRVRequestBase::_openStream (const juce::StringArray& headerLines, int numRedirects) const
{
    // Query parameters stay in the address even for a POST, whose body is the post body alone.
    auto stream = std::make_unique<juce::WebInputStream> (getURL(), false);
    stream->withExtraHeaders (headerLines.joinIntoString ("\r\n"))
           .withConnectionTimeout (CONNECTION_TIMEOUT_MS)
           .withNumRedirectsToFollow (numRedirects);
    if (usePost)
        stream->withCustomRequestCommand ("POST");
    return stream;
}

QRVRequestResponse QRVRequestBase::_fetchText()
{
    if (_currentJobShouldExit())
        return { QRVRequestCompletionStatus::EarlyTermination };

    auto headers = extraHeaders;
    if (contentType.isNotEmpty())
        headers.add ("Content-Type: " + contentType);

    const auto stream = _openStream (headers, MAX_REDIRECTS);
    const CancelStreamOnJobExit cancelOnExit (*stream);

    // Connecting waits for the answer's head; only then can the stream tell whether one arrived.
    const bool opened = stream->connect (nullptr);
    if (_currentJobShouldExit())
        return { QRVRequestCompletionStatus::EarlyTermination };

    // A redirect beyond the last one followed is the server's answer, not a lost connection.
    if (const auto redirectCode = stream->getStatusCode(); opened && stream->isError() && redirectCode >= 300 && redirectCode < 400)
        return { QRVRequestCompletionStatus::BadStatus, redirectCode };

    if (! opened || stream->isError())
        return { QRVRequestCompletionStatus::NetworkFailure };

    const auto code = stream->getStatusCode();
    juce::MemoryOutputStream body;
    const auto outcome = _readBody (*stream, body, maxResponseBytes, responseDeadlineMs);

    if (outcome == ReadOutcome::stopped)
        return { QRVRequestCompletionStatus::EarlyTermination };
    if (outcome == ReadOutcome::broken)
        return { QRVRequestCompletionStatus::NetworkFailure };
    if (outcome == ReadOutcome::tooLarge)
        return { QRVRequestCompletionStatus::BadStatus, code };   // answered, but not kept

    const auto text = juce::String::createStringFromData (body.getData(), (int) body.getDataSize());
    return { code == 200 ? QRVRequestCompletionStatus::Success : QRVRequestCompletionStatus::BadStatus, code, text };
}

QRVRequestResponse QRVRequestBase::_downloadToTarget()
{
    // The download lands in a file beside the target and replaces it only once it is whole.
    juce::TemporaryFile temporary (downloadTarget);

    // The download host serves the file itself: no redirect may lead elsewhere, and the request's
    // own header lines are not sent.
    const auto stream = _openStream ({}, 0);
    const CancelStreamOnJobExit cancelOnExit (*stream);

    const bool connected = stream->connect (nullptr) && ! stream->isError();
    if (_currentJobShouldExit())
        return { QRVRequestCompletionStatus::EarlyTermination };
    if (! connected)
        return { QRVRequestCompletionStatus::NetworkFailure };

    if (const auto code = stream->getStatusCode(); code != 200)
        return { QRVRequestCompletionStatus::BadStatus, code };

    if (stream->getTotalLength() > maxDownloadBytes)
    {
        _log ([this] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "download refused: larger than " << maxDownloadBytes << " bytes";
        });
        return { QRVRequestCompletionStatus::FileFailure };
    }

    ReadOutcome outcome;
    {
        juce::FileOutputStream file (temporary.getFile());
        if (! file.openedOk())
            return { QRVRequestCompletionStatus::FileFailure };

        outcome = _readBody (*stream, file, maxDownloadBytes, downloadDeadlineMs);
        file.flush();
        if (outcome == ReadOutcome::complete && file.getStatus().failed())
            outcome = ReadOutcome::writeFailed;
    }

    switch (outcome)
    {
        case ReadOutcome::stopped:     return { QRVRequestCompletionStatus::EarlyTermination };
        case ReadOutcome::broken:      return { QRVRequestCompletionStatus::NetworkFailure };
        case ReadOutcome::tooLarge:
        case ReadOutcome::writeFailed: return { QRVRequestCompletionStatus::FileFailure };
        case ReadOutcome::complete:    break;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return { QRVRequestCompletionStatus::FileFailure };

    return { QRVRequestCompletionStatus::Success, 200, std::nullopt };
}

QRVRequestBase::ReadOutcome QRVRequestBase::_readBody (juce::WebInputStream& stream,
                                                       juce::OutputStream& destination,
                                                       juce::int64 maxBytes,
                                                       int deadlineMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + deadlineMs;
    juce::HeapBlock<char> buffer (READ_CHUNK_BYTES);
    juce::int64 numBytes = 0;

    for (;;)
    {
        if (_currentJobShouldExit())
            return ReadOutcome::stopped;

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            _log ([this, deadlineMs] (QRVProcessorInterface& instance)
            {
                instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "answer not complete within " << deadlineMs << " ms";
            });
            return ReadOutcome::broken;
        }

        const auto numRead = stream.read (buffer.get(), READ_CHUNK_BYTES);
        if (numRead <= 0)
            break;

        numBytes += numRead;
        if (numBytes > maxBytes)
        {
            _log ([this, maxBytes] (QRVProcessorInterface& instance)
            {
                instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "answer larger than " << maxBytes << " bytes; dropped";
            });
            return ReadOutcome::tooLarge;
        }

        if (! destination.write (buffer.get(), (size_t) numRead))
            return ReadOutcome::writeFailed;
    }

    if (_currentJobShouldExit())
        return ReadOutcome::stopped;

    // A connection that broke off, or an answer shorter than it announced, is not an answer.
    const auto announced = stream.getTotalLength();
    if (stream.isError() || (announced >= 0 && numBytes != announced))
    {
        _log ([this, numBytes, announced] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::warn << _getLogLinePreamble() << "answer broke off after " << numBytes
                                    << " of " << announced << " bytes";
        });
        return ReadOutcome::broken;
    }

    return ReadOutcome::complete;
}

bool QRVRequestBase::_currentJobShouldExit()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

juce::String QRVRequestBase::_generateRequestId()
{
    juce::Random random;
    random.setSeedRandomly();

    juce::uint8 bytes[16];
    for (auto& byte : bytes)
        byte = (juce::uint8) random.nextInt (256);

    // Version 4, variant 10xx: a random UUID.
    bytes[6] = (juce::uint8) (0x40 | (bytes[6] & 0x0f));
    bytes[8] = (juce::uint8) (((8 + ((bytes[8] >> 4) & 3)) << 4) | (bytes[8] & 0x0f));

    static constexpr const char* digits = "0123456789abcdef";
    juce::String id;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id << "-";
        id << juce::String::charToString (digits[bytes[i] >> 4]) << juce::String::charToString (digits[bytes[i] & 0x0f]);
    }
    return id;
}
