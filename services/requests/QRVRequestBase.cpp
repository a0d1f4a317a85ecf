#include "services/requests/QRVRequestBase.h"

#include "core/helpers/QRVVersion.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "services/requests/QRVRequestLoggingHelpers.h"
#include "services/requests/QRVRequestManagerInterface.h"
#include "services/requests/QRVRequestType.h"

#include <map>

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
    const auto startTicks = juce::Time::getHighResolutionTicks();

    switch (requestType.value_or (int (QRVRequestType::StringResponse)))
    {
        case int (QRVRequestType::StringResponse): response = processStringResponse(); break;
        case int (QRVRequestType::Custom):         response = processCustom(); break;
        default: break;
    }

    const auto elapsedMs = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
    _log ([&] (QRVProcessorInterface& instance)
    {
        instance.getLogStream() << QRVLog::debug << _getLogLinePreamble() << "processed in " << juce::String (elapsedMs, 1) << "ms";
    });

    _onRequestCompletion (response);
    _log ([this] (QRVProcessorInterface& instance) { instance.getLogStream() << QRVLog::info << _getLogLinePreamble() << "finished"; });
    return response;
}

QRVRequestResponse QRVRequestBase::processStringResponse()
{
    auto response = _fetchText();

    if (! response.hasCode200() && ! _currentJobShouldExit() && shouldRetry (response) && ! hasRetried)
    {
        _log ([&] (QRVProcessorInterface& instance)
        {
            auto stream = instance.getLogStream();
            stream << QRVLog::warn << _getLogLinePreamble() << "retrying after response status " << completionStatusToString (response.status);
            if (response.code.has_value())
                stream << " code=" << *response.code;
        });

        hasRetried = true;
        return processStringResponse();
    }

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

        if (! finalResponse.hasCode200())
        {
            auto stream = instance.getLogStream();
            stream << QRVLog::warn << _getLogLinePreamble() << "request failed. status=" << completionStatusToString (finalResponse.status);
            if (finalResponse.code.has_value())
                stream << " code=" << *finalResponse.code;
        }

        // A stopped job's outcome says nothing about the backend.
        if (! stopped)
            if (auto* requests = instance.getRequestManagerInterface())
                requests->notifyOfConnectionStatus (this, finalResponse);
    });

    juce::ignoreUnused (attached);
    requestState.store (finished);
}

juce::String QRVRequestBase::_getLogLinePreamble() const
{
    return QRVRequestLoggingHelpers::getLogLinePreamble (requestId, name);
}

QRVRequestResponse QRVRequestBase::_fetchText()
{
    if (_currentJobShouldExit())
        return { QRVRequestCompletionStatus::NetworkFailure };

    auto headers = extraHeaders;
    if (contentType.isNotEmpty())
        headers.add ("Content-Type: " + contentType);

    // Query parameters stay in the address even for a POST, whose body is the post body alone.
    juce::WebInputStream stream (getURL(), false);
    stream.withExtraHeaders (headers.joinIntoString ("\r\n"))
          .withConnectionTimeout (CONNECTION_TIMEOUT_MS)
          .withNumRedirectsToFollow (MAX_REDIRECTS);
    if (usePost)
        stream.withCustomRequestCommand ("POST");

    const CancelStreamOnJobExit cancelOnExit (stream);

    // Reading connects; only then can the stream tell whether an answer arrived.
    const auto answer = stream.readEntireStreamAsString();
    if (stream.isError())
        return { QRVRequestCompletionStatus::NetworkFailure };

    const auto code = stream.getStatusCode();
    return { code == 200 ? QRVRequestCompletionStatus::Success : QRVRequestCompletionStatus::BadStatus, code, answer };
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
