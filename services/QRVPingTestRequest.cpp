/*
 * Prepares a request to the backend's health address whose outcome is ignored: both callbacks are
 * set but empty, and connection issues are suppressed for it.
 */
#include "services/QRVPingTestRequest.h"

#include "services/QRVBackendDefines.h"
#include "services/QRVBackendHelpers.h"
#include "services/QRVRequestType.h"

QRVPingTestRequest::QRVPingTestRequest (QRVProcessorInterface* processorInterface)
    : QRVRequestBase ("Ping Test", processorInterface)
{
    requestType = int (QRVRequestType::StringResponse);
    url = QRVBackendHelpers::getApiBaseAddress (processorInterface) + QRVBackendDefines::HEALTH_PATH;
    onSuccess = [] (const QRVRequestResponse&) {};
    onFailure = [] (const QRVRequestResponse&) {};
    suppressConnectionIssue = true;
}
