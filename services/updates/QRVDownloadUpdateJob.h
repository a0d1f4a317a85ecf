#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/threads/QRVThreadPoolJobBase.h"
#include "services/requests/QRVRequestOwnerLink.h"
#include "services/updates/QRVCheckForUpdateRequest.h"

#include <juce_core/juce_core.h>

/** The installer download that an update offer's "Download" starts: asks the backend again for the
    latest version, downloads its installer into its version folder and offers to install it. The
    notification bell spins while a job of this class runs.

    It downloads whatever the backend names as latest now. When it fails (no answer, a download that
    does not arrive) the user gets the download offer back, and a forced update's "Download In
    Progress" notice goes: no failure leaves the user without an offer. A job that is stopped
    (its instance goes away) offers nothing. An answer whose installer address is not on the
    download host (QRVBackendHelpers::isAllowedDownloadAddress) is refused with a log line and
    offers nothing either: offering it again would only be refused again. So is a version whose
    folder is reached through a symbolic link (QRVCheckForUpdateJob::getInstallerFile), or whose
    installer has nowhere to land (QRVCheckForUpdateJob::describeWhatIsInTheWay).

    Settings and issues are written on the message thread; one check or download of the product
    runs at a time, whatever the process (QRVUpdateCheckGate), so two instances never write one
    installer at once, nor does a check clean a version's folder while a download writes into it. */
class QRVDownloadUpdateJob : public QRVThreadPoolJobBase,
                             public QRVProcessorAccess
{
public:
    /** Job name "Update Job", pool type 0. The offer that started it, when there was one, is what
        comes back if the backend cannot be asked. Message thread. */
    explicit QRVDownloadUpdateJob (QRVProcessorInterface* processorInterface,
                                   const juce::String& offeredVersion = {},
                                   bool offeredForced = false);
    ~QRVDownloadUpdateJob() override;

    /** Runs once: always jobHasFinished. */
    JobStatus runJob() override;

    inline static const juce::String downloadStartedMessage { "INSTALLER_DOWNLOAD_STARTED" };
    inline static const juce::String downloadFinishedMessage { "INSTALLER_DOWNLOAD_FINISHED" };

private:
    /** "INSTALLER_DOWNLOAD_FINISHED" and the install offer, shown. */
    void _complete (const juce::File& installer, const juce::String& version, bool forced);
    /** The forced notices go and the download offer comes back, shown; nothing when stopped. */
    void _offerAgain (const juce::String& version, bool forced);
    /** The forced notices go, the refusal is logged with its reason, and nothing is offered. */
    void _refuse (const juce::String& reason);
    void _postMessage (const juce::String& name);
    static bool _shouldExit();

    const juce::String mOfferedVersion;
    const bool mOfferedForced;
    std::shared_ptr<QRVRequestOwnerLink> mOwnerLink;
    /** Built with the job, on the message thread, since building it reads the instance. */
    std::unique_ptr<QRVCheckForUpdateRequest> mRequest;
};
