#pragma once

#include "services/requests/QRVRequestBase.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

/** Sends one usage event: a POST of {"event_json": ..., "event_name": ...} to the events host, on
    a worker of pool type 2. It is silent (no networking announcements) and its outcome never
    changes the instance's view of the backend; a failure is only logged. */
class QRVEventRequest : public QRVRequestBase
{
public:
    /** The body is written now: compact, keys in ascending byte order at every level. The events
        host is chosen now, as for every request. */
    QRVEventRequest (QRVProcessorInterface* processorInterface, std::string_view eventName, const nlohmann::json& eventJson);

    bool isSilent() const override { return true; }

    /** The body as sent. */
    static std::string makeBody (std::string_view eventName, const nlohmann::json& eventJson);

private:
    /** A DEBUG line on success, an ERROR line on failure, with the event written out. The callbacks
        run while the request holds its way back to the instance, so the instance is there. */
    void _logOutcome (bool succeeded);

    const std::string mEventName;
    const nlohmann::json mEventJson;
};
