#pragma once

#include "services/requests/QRVRequestBase.h"

/** A download of one file from the download host, retried once when the host answers anything
    but 200. The installer download runs it on its own pool thread with processBlocking. */
class QRVDownloadRequest : public QRVRequestBase
{
public:
    explicit QRVDownloadRequest (QRVProcessorInterface* processorInterface);

    /** Makes it a download of the address into the target file, labelled (for example
        "Installer"), with callbacks that do nothing. */
    void initialize (const juce::String& label, const juce::String& address, const juce::File& target);

    bool shouldRetry (const QRVRequestResponse& response) override;
};
