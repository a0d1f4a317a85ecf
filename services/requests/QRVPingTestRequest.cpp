/*
 * Fixes the health address at construction and asks for a text answer; both callbacks do nothing,
 * so the outcome matters only through the connection status the base class reports.
 */
#include "services/requests/QRVPingTestRequest.h"

#include "definitions/QRVBackendDefines.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVRequestType.h"

QRVPingTestRequest::QRVPingTestRequest (QRVProcessorInterface* processorInterface)
    : QRVRequestBase ("Ping Test", processorInterface)
{
    requestType = int (QRVRequestType::StringResponse);
    url = QRVBackendHelpers::getApiBaseAddress (processorInterface) + QRVBackendDefines::HEALTH_PATH;
    onSuccess = [] (const QRVRequestResponse&) {};
    onFailure = [] (const QRVRequestResponse&) {};
    suppressConnectionIssue = true;
}
