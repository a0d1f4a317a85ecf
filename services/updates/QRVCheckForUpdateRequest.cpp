/*
 * Fills in the whole version query at construction: address, query parameter and response type are
 * set on the base request here, so the job that owns it only has to run it and read the answer.
 */
#include "services/updates/QRVCheckForUpdateRequest.h"

#include "core/helpers/QRVVersion.h"
#include "definitions/QRVBackendDefines.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVRequestType.h"

QRVCheckForUpdateRequest::QRVCheckForUpdateRequest (QRVProcessorInterface* processorInterface)
    : QRVRequestBase ("Update Request", processorInterface)
{
    requestType = int (QRVRequestType::StringResponse);
    url = QRVBackendHelpers::getApiBaseAddress (processorInterface)
          + QRVBackendDefines::PRODUCTS_PATH + QRVBackendDefines::PRODUCT_SLUG + QRVBackendDefines::LATEST_VERSION_PATH_END;
    queryParameters.set ("product_version", QRVVersion::VERSION);
    suppressConnectionIssue = true;
}
