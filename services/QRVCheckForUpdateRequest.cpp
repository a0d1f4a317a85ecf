/*
 * Prepares the request for the product's latest version: the address is joined from the API base,
 * the products path, the slug and the closing path, and the running version travels as a query
 * parameter.
 */
#include "services/QRVCheckForUpdateRequest.h"

#include "core/QRVVersion.h"
#include "services/QRVBackendDefines.h"
#include "services/QRVBackendHelpers.h"
#include "services/QRVRequestType.h"

QRVCheckForUpdateRequest::QRVCheckForUpdateRequest (QRVProcessorInterface* processorInterface)
    : QRVRequestBase ("Update Request", processorInterface)
{
    requestType = int (QRVRequestType::StringResponse);
    url = QRVBackendHelpers::getApiBaseAddress (processorInterface)
          + QRVBackendDefines::PRODUCTS_PATH + QRVBackendDefines::PRODUCT_SLUG + QRVBackendDefines::LATEST_VERSION_PATH_END;
    queryParameters.set ("product_version", QRVVersion::VERSION);
    suppressConnectionIssue = true;
}
