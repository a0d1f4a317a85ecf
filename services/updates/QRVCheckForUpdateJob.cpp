#include "services/updates/QRVCheckForUpdateJob.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "services/requests/QRVRequestManagerInterface.h"
#include "services/updates/QRVCheckForUpdateRequest.h"

#include <nlohmann/json.hpp>

QRVCheckForUpdateJob::QRVCheckForUpdateJob (QRVProcessorInterface* processorInterface)
    : QRVThreadPoolJobBase ("Update Job"),
      QRVProcessorAccess (processorInterface)
{
    mThreadPoolType = 0;

    auto* requests = processorInterface != nullptr ? processorInterface->getRequestManagerInterface() : nullptr;
    mOwnerLink = requests != nullptr ? requests->getOwnerLink() : nullptr;
    if (mOwnerLink == nullptr)
        mOwnerLink = std::make_shared<QRVRequestOwnerLink> (processorInterface);

    mRequest = std::make_unique<QRVCheckForUpdateRequest> (processorInterface);
    mRequest->onSuccess = [] (const QRVRequestResponse&) {};
    mRequest->onFailure = [] (const QRVRequestResponse&) {};
    mRequest->setOwnerLink (mOwnerLink);
}

QRVCheckForUpdateJob::~QRVCheckForUpdateJob() = default;

juce::ThreadPoolJob::JobStatus QRVCheckForUpdateJob::runJob()
{
    // Owned here, not queued: the request runs on this job's thread, so stopping this job stops it.
    // Whatever went wrong has been logged by the request; without an answer there is nothing to do.
    const auto response = mRequest->processBlocking();
    if (! response.hasCode200() || ! response.text.has_value())
        return jobHasFinished;

    // Parsed without exceptions: a malformed answer ends the check like a missing one.
    const auto answer = nlohmann::json::parse (response.text->toStdString(), nullptr, false);
    const auto version = answer.is_object() ? answer.find ("version") : answer.end();
    if (version == answer.end() || ! version->is_string())
    {
        mOwnerLink->use ([] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::warn << "update check: the answer names no version";
        });
        return jobHasFinished;
    }

    mOwnerLink->use ([&version] (QRVProcessorInterface& instance)
    {
        instance.getLogStream() << QRVLog::info << "update check: latest version " << juce::String (version->get<std::string>());
    });
    return jobHasFinished;
}
