/*
 * Prepares a download for the request base class; initialize has to supply the address and target
 * file, which the constructor leaves unset.
 */
#include "services/requests/QRVDownloadRequest.h"

#include "services/requests/QRVRequestType.h"

QRVDownloadRequest::QRVDownloadRequest (QRVProcessorInterface* processorInterface)
    : QRVRequestBase ("Download Request", processorInterface)
{
}

void QRVDownloadRequest::initialize (const juce::String& label, const juce::String& address, const juce::File& target)
{
    requestType = int (QRVRequestType::Download);
    url = address;
    downloadLabel = label;
    downloadTarget = target;
    // Callbacks that do nothing, so a caller interested in the outcome sets its own after
    // initialize, which would overwrite earlier ones.
    onSuccess = [] (const QRVRequestResponse&) {};
    onFailure = [] (const QRVRequestResponse&) {};
}

bool QRVDownloadRequest::shouldRetry (const QRVRequestResponse&)
{
    // The response is not looked at, so a limit on attempts has to come from the caller.
    return true;
}
