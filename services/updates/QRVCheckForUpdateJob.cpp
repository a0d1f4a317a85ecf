#include "services/updates/QRVCheckForUpdateJob.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "platform/QRVFileAccessHelpers.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueInstallNewVersion.h"
#include "services/issues/QRVUpdateIssueHelpers.h"
#include "services/updates/QRVUpdateCheckGate.h"
#include "services/updates/QRVUpdateCheckRecord.h"
#include "services/updates/QRVUpdateJobHelpers.h"

QRVCheckForUpdateJob::QRVCheckForUpdateJob (QRVProcessorInterface* processorInterface)
    : QRVThreadPoolJobBase ("Update Job"),
      QRVProcessorAccess (processorInterface),
      mOwnerLink (QRVUpdateJobHelpers::getOwnerLink (processorInterface))
{
    mThreadPoolType = 0;

    mRequest = QRVUpdateJobHelpers::makeVersionRequest (processorInterface, mOwnerLink);
}

QRVCheckForUpdateJob::~QRVCheckForUpdateJob() = default;

juce::File QRVCheckForUpdateJob::getInstallerFile (const juce::String& version)
{
    if (! QRVUpdateAnswer::isPlainVersionText (version))
        return {};

    // A link on the way leads to a folder that is not the product's: what the check deletes and
    // writes in the version's folder would land among the user's own files.
    const auto versionFolder = QRVFolderManager::getUpdatesFolder().getChildFile (version);
    if (! QRVFolderManager::isInsideAppFolderWithoutLinks (versionFolder))
        return {};

    return versionFolder.getChildFile (QRVVersion::PRODUCT_NAME + " v" + version + ".pkg");
}

juce::String QRVCheckForUpdateJob::describeWhatIsInTheWay (const juce::String& version, const juce::File& installer)
{
    const auto versionFolder = installer.getParentDirectory();
    for (const auto& place : { versionFolder, versionFolder.getParentDirectory() })
        if (place.exists() && ! place.isDirectory())
            return "a file stands where a folder goes on the way to the folder of version " + version + ": " + place.getFullPathName();

    // An empty one the download replaces; one that holds anything stays.
    if (installer.isDirectory() && ! QRVFolderManager::listFolder (installer, false, "*", juce::File::findFilesAndDirectories).isEmpty())
        return "a folder stands where the installer of version " + version + " goes: " + installer.getFullPathName();
    return {};
}

juce::ThreadPoolJob::JobStatus QRVCheckForUpdateJob::runJob()
{
    QRVUpdateCheckGate gate;
    if (! gate.enter())
        return jobHasFinished;

    // Owned here, not queued: the request runs on this job's thread, so stopping this job stops it.
    // Whatever went wrong has been logged by the request; without an answer there is nothing to do.
    const auto response = mRequest->processBlocking();
    if (! response.hasCode200() || ! response.text.has_value())
    {
        // A stopped check says nothing about the backend; any other end without an answer is a
        // check that could not be made, which the bell's card reports as such.
        if (response.status != QRVRequestCompletionStatus::EarlyTermination && ! shouldExit())
            _recordFailure();
        return jobHasFinished;
    }

    const auto answer = QRVUpdateAnswer::parse (*response.text, QRVUpdateAnswer::Needs::changelog);
    if (! answer.has_value())
    {
        mOwnerLink->use ([] (QRVProcessorInterface& instance)
        {
            instance.getLogStream() << QRVLog::warn << "update check: the answer names no plain version and change log";
        });
        _recordFailure();
        return jobHasFinished;
    }

    QRVUpdateJobHelpers::runOnMessageThread (mOwnerLink, [answer = *answer] (QRVProcessorInterface& instance)
    {
        _applyAnswer (instance, answer);
    });
    return jobHasFinished;
}

void QRVCheckForUpdateJob::_applyAnswer (QRVProcessorInterface& instance, const QRVUpdateAnswer& answer)
{
    auto* processor = &instance;
    instance.getLogStream() << QRVLog::info << "update check: latest version " << answer.version;
    QRVUpdateCheckRecord::recordSuccess (processor);

    // Recorded whatever follows: an answer without a forced version clears an earlier one.
    QRVVersionHelpers::setLastForcedVersion (processor, answer.forcedVersion);
    const auto previouslyKnown = QRVVersionHelpers::getLastKnownVersion (processor);
    if (auto* settings = instance.getGlobalInfo())
        settings->setSetting (QRVVersionHelpers::LAST_KNOWN_VERSION, answer.version);

    const bool newlyKnown = QRVVersionHelpers::_newVersionGreater (previouslyKnown, answer.version, false);
    const bool forced = QRVVersionHelpers::_newVersionGreater (QRVVersion::VERSION, QRVVersionHelpers::getLastForcedVersion (processor), false);
    if (! QRVVersionHelpers::_newVersionGreater (QRVVersion::VERSION, answer.version, false))
        return;

    const auto installer = getInstallerFile (answer.version);
    if (installer == juce::File())
    {
        instance.getLogStream() << QRVLog::warn << "update check: the folder of version " << answer.version
                                << " is reached through a symbolic link; nothing is written or removed there";
        return;
    }
    const auto versionFolder = installer.getParentDirectory();
    versionFolder.createDirectory();

    // Where no installer can land, an offer's download would only fail and the offer come back.
    if (const auto inTheWay = describeWhatIsInTheWay (answer.version, installer); inTheWay.isNotEmpty())
    {
        instance.getLogStream() << QRVLog::warn << "update check: version " << answer.version << " is not offered: " << inTheWay;
        return;
    }
    if (! versionFolder.isDirectory())
    {
        QRVUpdateIssueHelpers::queue (processor, std::make_shared<QRVIssues::DiskPermissionsFailed> (processor, versionFolder), true, true);
        return;
    }

    if (! _cleanVersionFolder (versionFolder, installer))
    {
        QRVUpdateIssueHelpers::queue (processor, std::make_shared<QRVIssues::DiskPermissionsFailed> (processor, versionFolder), true, true);
        return;
    }

    // UTF-8 without a byte-order mark; a lone line feed becomes CR LF, a CR LF stays one. Written
    // whole beside it with every byte checked and renamed over it: a full disk leaves no cut one.
    juce::MemoryOutputStream changelog;
    changelog.writeText (answer.changelog, false, false, "\r\n");
    const auto path = QRVFolderManager::getUpdateChangelog (answer.version).getFullPathName().toStdString();
    std::string failure;
    if (! QRVFileAccessHelpers::replaceFileWithBytes (path, changelog.getData(), changelog.getDataSize(), failure))
        instance.getLogStream() << QRVLog::warn << "update check: the change log could not be written (" << juce::String (failure) << ")";

    std::shared_ptr<QRVIssues::IssueBase> offer;
    if (installer.existsAsFile())
        offer = std::make_shared<QRVIssues::InstallNewVersion> (processor, installer, answer.version, forced);
    else
        offer = std::make_shared<QRVIssues::DownloadNewVersion> (processor, answer.version, forced);

    QRVUpdateIssueHelpers::queue (processor, std::move (offer), newlyKnown || forced, true);
}

void QRVCheckForUpdateJob::_recordFailure()
{
    QRVUpdateJobHelpers::runOnMessageThread (mOwnerLink, [] (QRVProcessorInterface& instance)
    {
        QRVUpdateCheckRecord::recordFailure (&instance);
    });
}

bool QRVCheckForUpdateJob::_cleanVersionFolder (const juce::File& versionFolder, const juce::File& installer)
{
    // Files only, hidden ones included: an older change log, a partial download under another name.
    for (const auto& file : QRVFolderManager::listFolder (versionFolder, false, "*", juce::File::findFiles))
    {
        if (file.getFullPathName().equalsIgnoreCase (installer.getFullPathName()))
            continue;

        if (! file.deleteFile() && file.exists())
            return false;
    }
    return true;
}
