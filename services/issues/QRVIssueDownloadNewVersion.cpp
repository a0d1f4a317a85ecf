/*
 * Presents a newer version and, on a click, starts its download. The forced flag and whether the
 * installer runs on this machine together decide the buttons and whether the popup can be skipped;
 * the texts and the icon follow the flag alone. A click clears the remembered ignored version,
 * queues the progress notice for a forced offer and then hands the job to the thread pool.
 */
#include "services/issues/QRVIssueDownloadNewVersion.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"
#include "services/issues/QRVIssueForcedVersionDownloadNotification.h"
#include "services/issues/QRVUpdateIssueHelpers.h"
#include "services/updates/QRVDownloadUpdateJob.h"

namespace QRVIssues
{
    DownloadNewVersion::DownloadNewVersion (QRVProcessorInterface* processorInterface, const juce::String& version, bool forced)
        : IssueBase (processorInterface),
          mVersion (version),
          mForced (forced)
    {
    }

    std::vector<IssueBase::ButtonDescription> DownloadNewVersion::getButtonDescriptions() const
    {
        // Built once, since every case below ends with it. Forced where the installer runs gives
        // Download alone; forced elsewhere puts the not-now button before it; an unforced offer
        // puts Ignore before it.
        ButtonDescription download { "Download", [processor = mProcessorInterface, version = mVersion, forced = mForced]
                                     { return _download (processor, version, forced); } };
        if (mForced)
        {
            if (QRVUpdateIssueHelpers::installerRunsHere())
                return { download };
            return { QRVUpdateIssueHelpers::notNowButton(), download };
        }

        return { { "Ignore", [processor = mProcessorInterface] { return QRVUpdateIssueHelpers::ignoreOffer (processor); } },
                 download };
    }

    bool DownloadNewVersion::isUnskippable() const
    {
        // Must stay the same condition as the one that leaves Download as the only button, or a
        // popup with a way out would be unskippable, or the reverse.
        return mForced && QRVUpdateIssueHelpers::installerRunsHere();
    }

    juce::String DownloadNewVersion::getMessageToUser() const
    {
        return mForced ? "Version " + QRVVersion::VERSION + " is unsupported." : juce::String ("New update available");
    }

    juce::String DownloadNewVersion::getSubMessageToUser() const
    {
        // The version in the unforced text is part of the issue's identity, so offers for 2.1 and
        // 2.2 can be queued side by side.
        return mForced ? juce::String ("Please download and install the new version.")
                       : "Version " + mVersion + " is ready to download.";
    }

    IssueBase::IconData DownloadNewVersion::getPanelIconData() const
    {
        return QRVUpdateIssueHelpers::getOfferIcon (mForced);
    }

    bool DownloadNewVersion::shouldShowOnEditorConstruction() const
    {
        return QRVUpdateIssueHelpers::isOfferUnignored (mProcessorInterface);
    }

    bool DownloadNewVersion::_download (QRVProcessorInterface* processorInterface, const juce::String& version, bool forced)
    {
        QRVVersionHelpers::resetLastIgnoredVersion (processorInterface);

        // Queued before the job is handed over: the install offer that follows a forced download
        // removes the notices when it is constructed, and a notice added after that would stay
        // behind.
        if (forced)
            QRVUpdateIssueHelpers::queue (processorInterface, std::make_shared<ForcedVersionDownloadNotification> (processorInterface), false, false);

        // The job knows the offer, so that a failed download can offer it again.
        if (auto* pools = processorInterface != nullptr ? processorInterface->getThreadPoolManagerInterface() : nullptr)
            pools->processJob (std::make_shared<QRVDownloadUpdateJob> (processorInterface, version, forced), {}, {});
        // True even when no job could be started, as with a null locator or no pool manager.
        return true;
    }
}
