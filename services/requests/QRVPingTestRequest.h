#pragma once

#include "services/requests/QRVRequestBase.h"

/** The health check queued when an instance starts: a GET of the API host's "/api/v1/health",
    answered as text. Its only effect is on the request manager's view of the backend's
    reachability; a failure there raises no connection issue. */
class QRVPingTestRequest : public QRVRequestBase
{
public:
    /** The API host is chosen now: staging or production by "POINT_TO_STAGING", unless overridden
        (QRVBackendHelpers). */
    explicit QRVPingTestRequest (QRVProcessorInterface* processorInterface);
};
