#pragma once

#include "services/issues/QRVIssueNotification.h"

namespace QRVIssues
{
    /** "Update In Progress": the installer has been handed to the desktop and the user is asked to
        quit the host. A forced one has no button and stays until the plug-in is unloaded where
        the installer can run; elsewhere, and when not forced, it can be dismissed. */
    class ForcedVersionInstallerPopup : public Notification
    {
    public:
        ForcedVersionInstallerPopup (QRVProcessorInterface* processorInterface, bool forced);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        bool isForced() const noexcept { return mForced; }

    private:
        const bool mForced;
    };
}
