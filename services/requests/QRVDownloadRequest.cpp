#include "services/requests/QRVDownloadRequest.h"

#include "services/requests/QRVRequestType.h"

QRVDownloadRequest::QRVDownloadRequest (QRVProcessorInterface* processorInterface)
    : QRVRequestBase ("Download Request", processorInterface)
{
}

void QRVDownloadRequest::initialize (const juce::String& label, const juce::String& address, const juce::File& target)
{
    requestType = int (QRVRequestType::Custom);
    url = address;
    downloadLabel = label;
    downloadTarget = target;
    onSuccess = [] (const QRVRequestResponse&) {};
    onFailure = [] (const QRVRequestResponse&) {};
}

bool QRVDownloadRequest::shouldRetry (const QRVRequestResponse&) { return true; }

QRVRequestResponse QRVDownloadRequest::processCustom()
{
    auto response = _downloadOnce();
    if (! response.hasCode200() && response.status != QRVRequestCompletionStatus::EarlyTermination
        && shouldRetry (response) && ! hasRetried)
    {
        hasRetried = true;
        response = _downloadOnce();
    }
    return response;
}

QRVRequestResponse QRVDownloadRequest::_downloadOnce()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    const auto stopped = [job] { return job != nullptr && job->shouldExit(); };

    if (! downloadTarget.getParentDirectory().createDirectory())
        return { QRVRequestCompletionStatus::PermissionsFailure };

    const auto partial = downloadTarget.getSiblingFile (downloadTarget.getFileName() + ".part");
    partial.deleteFile();

    juce::WebInputStream stream (juce::URL (url), usePost);
    stream.withConnectionTimeout (CONNECTION_TIMEOUT_MS).withNumRedirectsToFollow (MAX_REDIRECTS);
    if (! stream.connect (nullptr) || stopped())
        return { stopped() ? QRVRequestCompletionStatus::EarlyTermination : QRVRequestCompletionStatus::NetworkFailure };

    const auto code = stream.getStatusCode();
    if (code != 200)
        return { QRVRequestCompletionStatus::BadStatus, code };

    QRVRequestResponse result { QRVRequestCompletionStatus::Success, 200 };
    {
        juce::FileOutputStream out (partial);
        if (! out.openedOk())
            return { QRVRequestCompletionStatus::FileFailure };

        char buffer[16384];
        while (! stream.isExhausted())
        {
            if (stopped())
            {
                result = { QRVRequestCompletionStatus::EarlyTermination };
                break;
            }

            const auto numRead = stream.read (buffer, (int) sizeof (buffer));
            if (numRead < 0 || stream.isError())
            {
                result = { QRVRequestCompletionStatus::NetworkFailure };
                break;
            }
            if (numRead > 0 && ! out.write (buffer, (size_t) numRead))
            {
                result = { QRVRequestCompletionStatus::FileFailure };
                break;
            }
        }

        if (result.hasCode200() && (stream.isError() || (stream.getTotalLength() >= 0 && out.getPosition() != stream.getTotalLength())))
            result = { QRVRequestCompletionStatus::NetworkFailure };
        out.flush();
    }

    if (result.hasCode200() && ! partial.moveFileTo (downloadTarget))
        result = { QRVRequestCompletionStatus::FileFailure };

    partial.deleteFile();
    return result;
}
