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
    // nlohmann's objects are ordered maps: every level comes out in ascending key order. Text that
    // is not UTF-8 (a name read from the system, cut short) goes out with U+FFFD in its place
    // rather than throwing out of the caller.
    return nlohmann::json { { "event_name", std::string (eventName) }, { "event_json", eventJson } }
        .dump (-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void QRVEventRequest::_logOutcome (bool succeeded)
{
    if (mProcessorInterface == nullptr)
        return;

    // A failed post is a connection failure like any other: the request base already writes its
    // one warning line, so the event adds only its name, at debug level, and never its body.
    auto stream = mProcessorInterface->getLogStream();
    stream << QRVLog::debug << QRVRequestLoggingHelpers::getLogLinePreamble (requestId, name);

    if (succeeded)
        stream << "event post success: name=" << juce::String (mEventName) << " body=" << juce::String (mEventJson.dump (4, ' ', false, nlohmann::json::error_handler_t::replace));
    else
        stream << "event post failure: name=" << juce::String (mEventName);
}
