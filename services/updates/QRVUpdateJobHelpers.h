#pragma once

#include "services/requests/QRVRequestOwnerLink.h"
#include "services/updates/QRVCheckForUpdateRequest.h"

#include <functional>
#include <memory>

/** What the update check and the installer download share. */
namespace QRVUpdateJobHelpers
{
    /** Runs the work on the message thread, through the instance's owner link (so not at all once
        the instance is gone), and waits for it: the settings, the version folder and the issues
        are written there, never on a pool thread. Runs it at once when called on the message
        thread.

        True when the work ran; false when there is no message thread to run it, or when the pool
        job on this thread was asked to stop before it ran (it may still run later, through the
        link). So the work holds copies of what it needs, never references into the caller. */
    bool runOnMessageThread (const std::shared_ptr<QRVRequestOwnerLink>& link,
                             std::function<void (QRVProcessorInterface&)> work);

    /** The instance's owner link when its request manager offers one, else a link of the job's
        own. Message thread (where jobs are made). */
    std::shared_ptr<QRVRequestOwnerLink> getOwnerLink (QRVProcessorInterface* processorInterface);

    /** The version request a job runs blocking on its own thread: it reads the answer itself, so
        the request's callbacks do nothing; it reaches the instance through the link. */
    std::unique_ptr<QRVCheckForUpdateRequest> makeVersionRequest (QRVProcessorInterface* processorInterface,
                                                                  const std::shared_ptr<QRVRequestOwnerLink>& link);
}
