#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVThreadPoolJobBase.h"
#include "services/requests/QRVRequestOwnerLink.h"
#include "services/updates/QRVCheckForUpdateRequest.h"

#include <juce_core/juce_core.h>

/** The background check for a newer version of the product, once per instance: asks the backend
    for the latest version on a worker of pool type 0.

    The request runs on the job's own thread, so a stop request of the pool cancels it at once; an
    unreachable backend or any answer other than 200 simply ends the job. Job and request reach
    the instance only through its request owner link, so an instance that goes away never waits
    for the check. */
class QRVCheckForUpdateJob : public QRVThreadPoolJobBase,
                             public QRVProcessorAccess
{
public:
    /** Job name "Update Job", pool type 0. */
    explicit QRVCheckForUpdateJob (QRVProcessorInterface* processorInterface);
    ~QRVCheckForUpdateJob() override;

    /** Runs once: always jobHasFinished. */
    JobStatus runJob() override;

    /** Products that skip the start-up update check, compared exactly with the product name. Only
        other products of the maker: this one always checks. */
    inline static const juce::StringArray NO_AUTO_UPDATE { "Strova", "Drasp", "Nimbrel", "Quorel" };

private:
    std::shared_ptr<QRVRequestOwnerLink> mOwnerLink;
    /** Built with the job, on the message thread, since building it reads the instance. */
    std::unique_ptr<QRVCheckForUpdateRequest> mRequest;
};
