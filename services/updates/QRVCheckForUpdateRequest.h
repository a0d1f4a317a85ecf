#pragma once

#include "services/requests/QRVRequestBase.h"

/** Asks the API host for the product's latest version: a GET of "/api/v2/products/tiravo/
    versions/latest" with the plug-in's own version as "product_version". Run by the update job on
    its own thread; a failure raises no connection issue. */
class QRVCheckForUpdateRequest : public QRVRequestBase
{
public:
    /** The API host is chosen now, as for every request (QRVBackendHelpers). */
    explicit QRVCheckForUpdateRequest (QRVProcessorInterface* processorInterface);
};
