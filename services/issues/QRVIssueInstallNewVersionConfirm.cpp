/*
 * Asks for a last confirmation, then shows the installer in the file manager for the user to open.
 * Each way out queues a successor: the notice to quit the host when the installer was shown, an
 * explanation and a fresh offer when it was not, or the install offer again on Cancel. The actions
 * work on copies of the installer, version and flag, so they do not need this issue to stay alive.
 */
#include "services/issues/QRVIssueInstallNewVersionConfirm.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "platform/QRVFileManagerHelpers.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueForcedVersionInstallerPopup.h"
#include "services/issues/QRVIssueInstallNewVersion.h"
#include "services/issues/QRVUpdateIssueHelpers.h"

namespace QRVIssues
{
    InstallNewVersionConfirm::InstallNewVersionConfirm (QRVProcessorInterface* processorInterface,
                                                        const juce::File& installer,
                                                        const juce::String& version,
                                                        bool forced)
        : IssueBase (processorInterface),
          mInstaller (installer),
          mVersion (version),
          mForced (forced)
    {
    }

    std::vector<IssueBase::ButtonDescription> InstallNewVersionConfirm::getButtonDescriptions() const
    {
        ButtonDescription proceed { "Continue", [processor = mProcessorInterface, installer = mInstaller, version = mVersion, forced = mForced]
                                    { return _continue (processor, installer, version, forced); } };
        // Continue stands alone for a forced update where the installer runs; in all other cases
        // Cancel comes first.
        if (mForced && QRVUpdateIssueHelpers::installerRunsHere())
            return { proceed };

        return { { "Cancel", [processor = mProcessorInterface, installer = mInstaller, version = mVersion]
                   { return _cancel (processor, installer, version); } },
                 proceed };
    }

    juce::String InstallNewVersionConfirm::getMessageToUser() const { return "DAW Restart Required"; }
    juce::String InstallNewVersionConfirm::getSubMessageToUser() const { return "Please quit your DAW once installation begins."; }

    bool InstallNewVersionConfirm::_continue (QRVProcessorInterface* processorInterface,
                                              const juce::File& installer,
                                              const juce::String& version,
                                              bool forced)
    {
        const auto path = installer.getFullPathName();
        // The existence test comes first, so a missing installer never reaches the file manager
        // and counts as not shown.
        const bool shown = installer.existsAsFile()
                           && QRVFileManagerHelpers::revealInFileManager (path.toStdString());

        if (shown)
        {
            // The flag goes along because it decides whether the notice can be dismissed.
            QRVUpdateIssueHelpers::queue (processorInterface, std::make_shared<ForcedVersionInstallerPopup> (processorInterface, forced), false, false);
            return true;
        }

        // From here on the locator is dereferenced for the log and the manager, so a null one ends
        // the failure path without explanation or offer.
        if (processorInterface == nullptr)
            return true;

        processorInterface->getLogStream() << QRVLog::error << "update: the installer could not be shown: " << path;
        // The sub-message tells the two failures apart: a file that is there but could not be
        // shown, and one that is gone. The path is given in both cases so the user can find the
        // place.
        if (auto* issues = processorInterface->getActionableIssueManager())
            issues->addNotification (QRVNotificationIcon::urgent,
                                     openFailedMessage,
                                     installer.existsAsFile() ? "Please open it yourself:\n" + path
                                                              : "The downloaded installer is missing:\n" + path,
                                     {});
        // The offer comes back, behind the explanation: to install again, or to download again
        // when the installer went missing.
        std::shared_ptr<IssueBase> offer;
        // The disk is asked again, so the offer fits the state at this moment. A present file
        // leads to an install offer with the same installer; a missing one leads to a download
        // offer, which needs only the version. Both keep the forced flag.
        if (installer.existsAsFile())
            offer = std::make_shared<InstallNewVersion> (processorInterface, installer, version, forced);
        else
            offer = std::make_shared<DownloadNewVersion> (processorInterface, version, forced);
        QRVUpdateIssueHelpers::queue (processorInterface, std::move (offer), false, false);
        // True after a failure as well: the new offer takes the place of this confirmation.
        return true;
    }

    bool InstallNewVersionConfirm::_cancel (QRVProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version)
    {
        // The offer is rebuilt from the same installer and version, so nothing has to be
        // downloaded again. It is queued before the popup is told to hide, so it is already
        // waiting when the popup is next opened.
        QRVUpdateIssueHelpers::queue (processorInterface,
                                      std::make_shared<InstallNewVersion> (processorInterface, installer, version, false),
                                      false,
                                      false);
        QRVUpdateIssueHelpers::postHidePopup (processorInterface);
        return true;
    }
}
