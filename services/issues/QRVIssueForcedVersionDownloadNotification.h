#pragma once

#include "services/issues/QRVIssueNotification.h"

namespace QRVIssues
{
    /** "Download In Progress": shown while the installer of a forced update downloads. Where the
        installer can run it has no button: the arriving install offer, or a failed download,
        takes it out of the queue. */
    class ForcedVersionDownloadNotification : public Notification
    {
    public:
        explicit ForcedVersionDownloadNotification (QRVProcessorInterface* processorInterface);

        /** None where the installer can run; elsewhere "Dismiss", since no update notice may hold
            the editor there. */
        std::vector<ButtonDescription> getButtonDescriptions() const override;

        /** Takes every queued notice of this kind out of the instance's queue. Any thread but the
            audio thread. */
        static void removeAllFromQueue (QRVProcessorInterface* processorInterface);
    };
}
