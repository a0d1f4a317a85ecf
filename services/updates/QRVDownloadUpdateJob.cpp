/*
 * Runs an installer download as one straight sequence on a pool thread: take the gate, ask for the
 * latest version, settle the settings on the message thread, check the target, then fetch the
 * file. Past the gate and the settings step, a run ends in one of three helpers: _complete offers
 * the installation, _offerAgain brings the download offer back, and _refuse only logs. The worker
 * thread touches the instance through the owner link, and values cross to the message thread as
 * copies or shared atomics.
 */
#include "services/updates/QRVDownloadUpdateJob.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueForcedVersionDownloadNotification.h"
#include "services/issues/QRVIssueInstallNewVersion.h"
#include "services/issues/QRVUpdateIssueHelpers.h"
#include "services/requests/QRVBackendHelpers.h"
#include "services/requests/QRVDownloadRequest.h"
#include "services/updates/QRVCheckForUpdateJob.h"
#include "services/updates/QRVUpdateAnswer.h"
#include "services/updates/QRVUpdateCheckGate.h"
#include "services/updates/QRVUpdateJobHelpers.h"

#include <atomic>

QRVDownloadUpdateJob::QRVDownloadUpdateJob (QRVProcessorInterface* processorInterface,
                                            const juce::String& offeredVersion,
                                            bool offeredForced)
    : QRVThreadPoolJobBase ("Update Job"),
      QRVProcessorAccess (processorInterface),
      mOfferedVersion (offeredVersion),
      mOfferedForced (offeredForced),
      mOwnerLink (QRVUpdateJobHelpers::getOwnerLink (processorInterface))
{
    mThreadPoolType = 0;

    mRequest = QRVUpdateJobHelpers::makeVersionRequest (processorInterface, mOwnerLink);
}

QRVDownloadUpdateJob::~QRVDownloadUpdateJob() = default;

juce::ThreadPoolJob::JobStatus QRVDownloadUpdateJob::runJob()
{
    // Held until runJob returns, so the query, the checks and the download are one turn. Declared
    // first, it is destroyed last, after the download request has gone.
    QRVUpdateCheckGate gate;
    if (! gate.enter())
        return jobHasFinished;

    const auto response = mRequest->processBlocking();
    // A missing answer, another code and a malformed text all become an empty optional, so a
    // single branch below handles them.
    const auto answer = response.hasCode200() && response.text.has_value()
                            ? QRVUpdateAnswer::parse (*response.text, QRVUpdateAnswer::Needs::downloadAddress)
                            : std::nullopt;
    if (! answer.has_value())
    {
        mOwnerLink->use ([] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::warn << "installer download: no usable answer about the latest version";
        });
        // No version came from the backend, so the one from the original offer is used. With the
        // constructor's default empty version no offer is queued; only the notices are removed.
        _offerAgain (mOfferedVersion, mOfferedForced);
        return jobHasFinished;
    }

    // Everything the message thread gets is its own copy: a stopped job stops waiting for it.
    // Whether the installer's address may be fetched depends on the instance's settings, so it is
    // decided there too: once the step has ended, the instance may go at any moment.
    auto forcedResult = std::make_shared<std::atomic<bool>> (false);
    // Shared ownership keeps both flags alive for a step that may still run after this job has
    // stopped waiting and returned.
    auto allowedResult = std::make_shared<std::atomic<bool>> (false);
    const bool recorded = QRVUpdateJobHelpers::runOnMessageThread (mOwnerLink, [forcedVersion = answer->forcedVersion,
                                                                               address = answer->downloadAddress,
                                                                               forcedResult, allowedResult] (QRVProcessorInterface& instance)
    {
        QRVVersionHelpers::setLastForcedVersion (&instance, forcedVersion);
        // Reads the forced version back after storing it and compares it with the running version,
        // not with the version about to be downloaded.
        forcedResult->store (QRVVersionHelpers::_newVersionGreater (QRVVersion::VERSION, QRVVersionHelpers::getLastForcedVersion (&instance), false));
        allowedResult->store (QRVBackendHelpers::isAllowedDownloadAddress (address, &instance));
    });
    // Without a completed step the flags may still hold their initial false, which would read as
    // "not forced" and "address refused", so nothing is decided from them.
    if (! recorded)
        return jobHasFinished;
    const bool forced = forcedResult->load();

    const auto installer = QRVCheckForUpdateJob::getInstallerFile (answer->version);
    if (installer == juce::File())
    {
        _refuse ("the folder of version " + answer->version + " is reached through a symbolic link");
        return jobHasFinished;
    }

    // Comes before the download so that no transfer starts towards a place where the file cannot
    // land.
    if (const auto inTheWay = QRVCheckForUpdateJob::describeWhatIsInTheWay (answer->version, installer); inTheWay.isNotEmpty())
    {
        _refuse (inTheWay);
        return jobHasFinished;
    }

    // An installer that is already there needs no transfer, so this precedes the address check: it
    // is offered even when the address in the answer would be refused.
    if (installer.existsAsFile())
    {
        _complete (installer, answer->version, forced);
        return jobHasFinished;
    }

    if (! allowedResult->load())
    {
        _refuse ("the address is not on the download host: " + answer->downloadAddress);
        return jobHasFinished;
    }

    // Posted only once a transfer is about to start; the branch for an installer already on disk
    // posts just the finished message, through _complete.
    _postMessage (downloadStartedMessage);

    // The request's callbacks run while it holds the owner link: the success callback only notes
    // the outcome, and the offer follows once the request has let go of the link.
    QRVDownloadRequest download (mProcessorInterface);
    download.initialize ("Installer", answer->downloadAddress, installer);
    download.setOwnerLink (mOwnerLink);
    bool arrived = false;
    // Capturing the local flag by reference works because the request runs blocking on this
    // thread, within the flag's lifetime.
    download.onSuccess = [&arrived] (const QRVRequestResponse&) { arrived = true; };
    download.processBlocking();

    // Both conditions count: the request must have reported success, and the file must really be
    // at the path the install offer will point to.
    if (arrived && installer.existsAsFile())
        _complete (installer, answer->version, forced);
    else
        _offerAgain (answer->version, forced);

    return jobHasFinished;
}

void QRVDownloadUpdateJob::_complete (const juce::File& installer, const juce::String& version, bool forced)
{
    _postMessage (downloadFinishedMessage);
    // File, version and flag are captured by value, since the caller may stop waiting before the
    // step runs.
    QRVUpdateJobHelpers::runOnMessageThread (mOwnerLink, [installer, version, forced] (QRVProcessorInterface& instance)
    {
        QRVUpdateIssueHelpers::queue (&instance, std::make_shared<QRVIssues::InstallNewVersion> (&instance, installer, version, forced), true, true);
    });
}

void QRVDownloadUpdateJob::_offerAgain (const juce::String& version, bool forced)
{
    // A stopped request also ends without a file; this check keeps that from being treated as a
    // failed download and offered again.
    if (_shouldExit())
        return;

    QRVUpdateJobHelpers::runOnMessageThread (mOwnerLink, [version, forced] (QRVProcessorInterface& instance)
    {
        QRVIssues::ForcedVersionDownloadNotification::removeAllFromQueue (&instance);
        instance.getLogStream() << QRVLog::warn << "installer download failed";

        // The version may be the one handed to the constructor, which was not checked there. The
        // notices above are removed whether or not it passes.
        if (QRVUpdateAnswer::isPlainVersionText (version))
            QRVUpdateIssueHelpers::queue (&instance, std::make_shared<QRVIssues::DownloadNewVersion> (&instance, version, forced), true, true);
    });
}

void QRVDownloadUpdateJob::_refuse (const juce::String& reason)
{
    QRVUpdateJobHelpers::runOnMessageThread (mOwnerLink, [reason] (QRVProcessorInterface& instance)
    {
        QRVIssues::ForcedVersionDownloadNotification::removeAllFromQueue (&instance);
        instance.getLogStream() << QRVLog::warn << "installer download refused: " << reason
                                << "; the update is not offered again";
    });
}

void QRVDownloadUpdateJob::_postMessage (const juce::String& name)
{
    mOwnerLink->use ([&name] (QRVProcessorInterface& instance)
    {
        if (auto* bus = instance.getMessageManagerInterface())
            bus->postMessage (name);
    });
}

bool QRVDownloadUpdateJob::_shouldExit()
{
    // Looks up the job running on the calling thread; on a thread outside a pool there is none,
    // and the answer is false.
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
