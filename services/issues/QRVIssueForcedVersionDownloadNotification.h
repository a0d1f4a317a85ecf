#pragma once

#include "services/issues/QRVIssueNotification.h"

namespace QRVIssues
{
    /** "Download In Progress": shown while the installer of a forced update downloads. It has no
        button: the arriving install offer, or a failed download, takes it out of the queue. */
    class ForcedVersionDownloadNotification : public Notification
    {
    public:
        explicit ForcedVersionDownloadNotification (QRVProcessorInterface* processorInterface);

        std::vector<ButtonDescription> getButtonDescriptions() const override { return {}; }

        /** Takes every queued notice of this kind out of the instance's queue. Any thread but the
            audio thread. */
        static void removeAllFromQueue (QRVProcessorInterface* processorInterface);
    };
}
