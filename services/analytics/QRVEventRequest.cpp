#include "services/analytics/QRVEventRequest.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "definitions/QRVBackendDefines.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVRequestLoggingHelpers.h"
#include "services/requests/QRVRequestType.h"

QRVEventRequest::QRVEventRequest (QRVProcessorInterface* processorInterface, std::string_view eventName, const nlohmann::json& eventJson)
    : QRVRequestBase ("Event Request", processorInterface),
      mEventName (eventName),
      mEventJson (eventJson)
{
    mThreadPoolType = 2;
    url = QRVBackendHelpers::getEventsBaseAddress (processorInterface) + QRVBackendDefines::EVENTS_PATH;
    usePost = true;
    contentType = "application/json";
    requestType = int (QRVRequestType::StringResponse);
    reportsConnectionStatus = false;
    postBody = juce::String::fromUTF8 (makeBody (eventName, eventJson).c_str());

    onSuccess = [this] (const QRVRequestResponse&) { _logOutcome (true); };
    onFailure = [this] (const QRVRequestResponse&) { _logOutcome (false); };
}

std::string QRVEventRequest::makeBody (std::string_view eventName, const nlohmann::json& eventJson)
{
    // nlohmann's objects are ordered maps: every level comes out in ascending key order.
    return nlohmann::json { { "event_name", std::string (eventName) }, { "event_json", eventJson } }.dump();
}

void QRVEventRequest::_logOutcome (bool succeeded)
{
    if (mProcessorInterface == nullptr)
        return;

    mProcessorInterface->getLogStream() << (succeeded ? QRVLog::debug : QRVLog::error)
                                        << QRVRequestLoggingHelpers::getLogLinePreamble (requestId, name)
                                        << (succeeded ? "event post success: name=" : "event post failure: name=")
                                        << juce::String (mEventName) << " body=" << juce::String (mEventJson.dump (4));
}
