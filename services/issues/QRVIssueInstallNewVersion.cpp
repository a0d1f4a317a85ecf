/*
 * Presents a downloaded installer and, on a click, passes it on to a confirmation step rather than
 * opening it. The installer, version and forced flag travel unchanged from this offer into the
 * confirmation, which can build a new offer from them when the user cancels or the installer
 * cannot be shown. The forced flag and the installer check choose the buttons.
 */
#include "services/issues/QRVIssueInstallNewVersion.h"

#include "core/helpers/QRVVersionHelpers.h"
#include "services/issues/QRVIssueForcedVersionDownloadNotification.h"
#include "services/issues/QRVIssueInstallNewVersionConfirm.h"
#include "services/issues/QRVUpdateIssueHelpers.h"

namespace QRVIssues
{
    InstallNewVersion::InstallNewVersion (QRVProcessorInterface* processorInterface,
                                          const juce::File& installer,
                                          const juce::String& version,
                                          bool forced)
        : IssueBase (processorInterface),
          mInstaller (installer),
          mVersion (version),
          mForced (forced)
    {
        // Constructing a forced offer already changes the queue, before the offer itself is added.
        // An unforced one leaves the notices alone, so build a forced offer only when it is about
        // to be queued.
        if (mForced)
            ForcedVersionDownloadNotification::removeAllFromQueue (processorInterface);
    }

    std::vector<IssueBase::ButtonDescription> InstallNewVersion::getButtonDescriptions() const
    {
        // Captures copies and no pointer to this issue, so the action still works after the offer
        // has left the queue.
        ButtonDescription install { "Install", [processor = mProcessorInterface, installer = mInstaller, version = mVersion, forced = mForced]
                                    { return _install (processor, installer, version, forced); } };
        if (mForced)
        {
            if (QRVUpdateIssueHelpers::installerRunsHere())
                return { install };
            return { QRVUpdateIssueHelpers::notNowButton(), install };
        }

        return { { "Ignore", [processor = mProcessorInterface] { return QRVUpdateIssueHelpers::ignoreOffer (processor); } },
                 install };
    }

    bool InstallNewVersion::isUnskippable() const
    {
        // The same condition under which Install is the only button; change the two together.
        return mForced && QRVUpdateIssueHelpers::installerRunsHere();
    }

    juce::String InstallNewVersion::getMessageToUser() const
    {
        return mForced ? "Update required" : "New update available";
    }

    juce::String InstallNewVersion::getSubMessageToUser() const
    {
        // The ending keeps this offer apart from the download offer for the same version: both
        // have the headline "New update available", but "ready to install" and "ready to download"
        // give different identities.
        return mForced ? juce::String ("Please install the new version.") : "Version " + mVersion + " is ready to install.";
    }

    IssueBase::IconData InstallNewVersion::getPanelIconData() const
    {
        return QRVUpdateIssueHelpers::getOfferIcon (mForced);
    }

    bool InstallNewVersion::shouldShowOnEditorConstruction() const
    {
        return QRVUpdateIssueHelpers::isOfferUnignored (mProcessorInterface);
    }

    // Whether the installer still exists is not checked here; the confirmation checks it when the
    // user continues.
    bool InstallNewVersion::_install (QRVProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version, bool forced)
    {
        QRVVersionHelpers::resetLastIgnoredVersion (processorInterface);
        QRVUpdateIssueHelpers::queue (processorInterface,
                                      std::make_shared<InstallNewVersionConfirm> (processorInterface, installer, version, forced),
                                      false,
                                      false);
        // The offer may leave the queue because the confirmation now carries everything needed to
        // bring it back.
        return true;
    }
}
