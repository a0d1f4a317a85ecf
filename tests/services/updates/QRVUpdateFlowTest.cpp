/*
 * Drives updating from end to end: a check asks a loopback server for the latest version, records
 * it in the settings, prepares the version's folder and queues an offer, and pressing buttons
 * leads on to the download, the install offer, the confirmation and the closing notice. The tests
 * judge this by the saved settings, the files on disk, the queued issues, the update messages and
 * the requests the server received. A server route has to be set before the check or download that
 * asks for it. Loops pop the queued issues between passes, so that one case's offer cannot pass
 * for the next one's.
 */
#include "services/updates/QRVUpdateTestFixture.h"

#include "core/helpers/QRVXmlHelpers.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueForcedVersionDownloadNotification.h"
#include "services/issues/QRVIssueForcedVersionInstallerPopup.h"
#include "services/issues/QRVIssueInstallNewVersion.h"
#include "services/issues/QRVIssueInstallNewVersionConfirm.h"
#include "services/issues/QRVUpdateIssueHelpers.h"

#include "support/QRVTestLogCapture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace QRVUpdateFlowTest
{
namespace
{

namespace
{
    using QRVIssues::DownloadNewVersion;
    using QRVIssues::ForcedVersionDownloadNotification;
    using QRVIssues::ForcedVersionInstallerPopup;
    using QRVIssues::InstallNewVersion;
    using QRVIssues::InstallNewVersionConfirm;

    /** An installer's bytes: every byte value, so that nothing is taken for text on the way. */
    juce::MemoryBlock installerBytes (size_t size = 4096)
    {
        // 7 shares no factor with 256, so each run of 256 bytes holds every value once: index 0
        // gives 3, index 36 gives 255, index 37 wraps round to 6 and index 219 gives 0. Any size
        // from 256 up therefore contains zero bytes, carriage returns and line feeds, which
        // handling as text could cut short or change.
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (i * 7 + 3);
        return bytes;
    }

    // Adds nothing to QRVUpdateTest; it gives these tests a suite name of their own.
    class UpdateFlow : public QRVUpdateTest
    {
    };

    /** The instance's settings, counting the times a thread other than the message thread asks
        them which download host is the right one. */
    class SettingsAskedOffTheMessageThread : public QRVGlobalInfo
    {
    public:
        using QRVGlobalInfo::QRVGlobalInfo;

        // Counts and then answers as the base class does, so the job under test decides exactly as
        // it would with the ordinary settings.
        bool isPointingToStaging() const override
        {
            // existsAndIsCurrentThread() is also false when there is no message manager, and
            // unlike getInstance() it does not create one.
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++mAskedOffTheMessageThread;
            return QRVGlobalInfo::isPointingToStaging();
        }

        // Mutable because the override that counts is const, and atomic because the calls being
        // counted would come from pool threads while the test reads the number on its own.
        mutable std::atomic<int> mAskedOffTheMessageThread { 0 };
    };
}

// One pass through the stages with the state carried along: the folder made by the check receives
// the installer, that file travels through the install offer and the confirmation, and its folder
// is what the launcher is given in the end. A step that fails early therefore makes later
// expectations fail as well.
TEST_F (UpdateFlow, OfferDownloadInstallCancelAndContinueRevealTheInstaller)
{
    serveVersion ("1.5.0", "1.5.0\nFaster morphing\r\nFixes\n");
    serveInstaller (installerBytes());

    // A first check on this machine: recorded, folder and change log made, the offer shown.
    runCheck();
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_KNOWN_VERSION), "1.5.0");
    // 0.0.0 is what gets stored when the answer names no forced version; the ignored version uses
    // the same text for none further down.
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_FORCED_VERSION), "0.0.0");
    const auto changelog = bytesOf (versionFolder ("1.5.0").getChildFile ("Changelog.txt"));
    EXPECT_EQ (changelog.toString(), juce::String ("1.5.0\r\nFaster morphing\r\nFixes\r\n"));
    // The served notes mix LF and CR LF, and each line ending comes out as a single CR LF, the
    // existing one not doubled. That makes 5 + 2 + 15 + 2 + 5 + 2 = 31 bytes.
    EXPECT_EQ (changelog.getSize(), 5u + 2 + 15 + 2 + 5 + 2);   // no byte-order mark

    auto offers = queued<DownloadNewVersion>();
    ASSERT_EQ (offers.size(), 1u);
    const auto offer = offers.front();
    EXPECT_EQ (offer->getVersion(), "1.5.0");
    EXPECT_FALSE (offer->isUnskippable());
    EXPECT_TRUE (offer->hasChangelog());
    EXPECT_TRUE (offer->shouldShowOnEditorConstruction());
    EXPECT_EQ (offer->getMessageToUser(), "New update available");
    EXPECT_EQ (offer->getSubMessageToUser(), "Version 1.5.0 is ready to download.");
    EXPECT_EQ (labelsOf (*offer).joinIntoString ("|"), "Ignore|Download");
    EXPECT_EQ (mUpdateMessages.joinIntoString ("|"), "SHOW_ACTIONABLE_ISSUE_POPUP");

    // "Download": the offer goes, the job fetches the installer and offers to install it.
    mUpdateMessages.clear();
    // An older ignored version is planted so that the press has something to clear; without it the
    // 0.0.0 below would not show that Download resets the setting.
    QRVVersionHelpers::setLastIgnoredVersion (&mLocator, "1.4.5");
    EXPECT_TRUE (press (offer, "Download"));
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_IGNORED_VERSION), "0.0.0");
    // The press returns before the installer has arrived, so the test pumps the message loop until
    // the install offer is queued. The 50 ms after that let a surplus message or issue turn up,
    // which the exact comparisons below would then catch.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! queued<InstallNewVersion>().empty(); }, 15000));
    qrvRunMessageLoopFor (50);

    const auto installer = versionFolder ("1.5.0").getChildFile ("Tiravo v1.5.0.pkg");
    EXPECT_EQ (bytesOf (installer), installerBytes());
    EXPECT_EQ (versionFolder ("1.5.0").getNumberOfChildFiles (juce::File::findFiles), 2) << "change log and installer, no partial file";
    EXPECT_EQ (mUpdateMessages.joinIntoString ("|"), "INSTALLER_DOWNLOAD_STARTED|INSTALLER_DOWNLOAD_FINISHED|SHOW_ACTIONABLE_ISSUE_POPUP");
    EXPECT_TRUE (queued<DownloadNewVersion>().empty());

    auto install = queued<InstallNewVersion>().front();
    EXPECT_EQ (install->getInstaller(), installer);
    EXPECT_EQ (install->getSubMessageToUser(), "Version 1.5.0 is ready to install.");
    EXPECT_EQ (labelsOf (*install).joinIntoString ("|"), "Ignore|Install");

    // "Install" asks for confirmation; "Cancel" goes back to the offer and hides the popup.
    EXPECT_TRUE (press (install, "Install"));
    auto confirm = queued<InstallNewVersionConfirm>();
    ASSERT_EQ (confirm.size(), 1u);
    EXPECT_EQ (confirm.front()->getMessageToUser(), "DAW Restart Required");
    EXPECT_EQ (labelsOf (*confirm.front()).joinIntoString ("|"), "Cancel|Continue");
    // Cleared after the confirmation has been shown, so that the list holds what Cancel sends and
    // nothing from the steps before it.
    mUpdateMessages.clear();
    EXPECT_TRUE (press (confirm.front(), "Cancel"));
    EXPECT_EQ (mUpdateMessages.joinIntoString ("|"), "HIDE_ACTIONABLE_ISSUE_POPUP");
    EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), "New update available");
    // Read from the queue again, since the offer held so far has been answered. The one that came
    // back must still carry the same installer and still be unforced, or Cancel would have lost
    // what the confirmation was given.
    install = queued<InstallNewVersion>().front();
    EXPECT_EQ (install->getInstaller(), installer);
    EXPECT_FALSE (install->isForced());

    // "Continue": the file manager is handed the installer's folder, as an argument.
    const QRVStubLauncher launcher (mDataHome.getRoot().getChildFile ("launcher"), 0);
    EXPECT_TRUE (press (install, "Install"));
    EXPECT_TRUE (press (queued<InstallNewVersionConfirm>().front(), "Continue"));
    // The stub launcher writes down what it was started with. Finding the folder's path and one
    // line feed shows that the path arrived whole and that nothing else was passed along.
    EXPECT_EQ (launcher.getArgumentsFile().loadFileAsString(), installer.getParentDirectory().getFullPathName() + "\n");
    const auto notices = queued<ForcedVersionInstallerPopup>();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices.front()->getMessageToUser(), "Update In Progress");
    EXPECT_EQ (notices.front()->getPromptToUser(), "Please quit your DAW now.");
    EXPECT_EQ (labelsOf (*notices.front()).joinIntoString ("|"), "Dismiss");
    EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), "Update In Progress");
    EXPECT_EQ (mWritesOffTheMessageThread, 0);
}

// The two failures lead back to different places. With a failing launcher the package is still on
// disk, so installing is offered again; with the package gone a working launcher does not help,
// and the way back is the download offer.
TEST_F (UpdateFlow, ContinueThatCannotShowTheInstallerSaysSoAndKeepsTheOffer)
{
    const auto installer = QRVCheckForUpdateJob::getInstallerFile ("1.5.0");
    ASSERT_TRUE (installer.getParentDirectory().createDirectory());
    ASSERT_TRUE (installer.replaceWithText ("package"));

    struct Case { bool launcherWorks; bool installerThere; const char* offerAfter; };
    for (const auto& c : { Case { false, true, "New update available" }, Case { true, false, "New update available" } })
    {
        // The confirmation is queued while the installer exists and the file is deleted
        // afterwards, as if it had gone while the popup was open. The check for the file thus has
        // to happen when Continue is pressed.
        mIssues.addActionableIssue (std::make_shared<InstallNewVersionConfirm> (&mLocator, installer, "1.5.0", false), false, true);
        if (! c.installerThere)
            installer.deleteFile();

        const QRVStubLauncher launcher (mDataHome.getRoot().getChildFile ("launcher"), c.launcherWorks ? 0 : 1);
        EXPECT_TRUE (press (queued<InstallNewVersionConfirm>().front(), "Continue"));

        EXPECT_TRUE (queued<ForcedVersionInstallerPopup>().empty()) << "no progress notice without an opened installer";
        // The failure message comes first and the offer after it. Both kinds of offer have the
        // headline "New update available", so this text cannot tell them apart and the counts by
        // type below have to.
        EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), juce::String (InstallNewVersionConfirm::openFailedMessage) + "|" + c.offerAfter);
        // A missing installer brings back the offer to download it, an existing one the offer to install.
        EXPECT_EQ (queued<DownloadNewVersion>().size(), c.installerThere ? 0u : 1u);
        EXPECT_EQ (queued<InstallNewVersion>().size(), c.installerThere ? 1u : 0u);

        // Empties the queue, because the next pass adds its own confirmation and counts the offers
        // from none.
        for (const auto& issue : mIssues.getAllIssues())
            mIssues.popActionableIssue (issue);
    }
}

TEST_F (UpdateFlow, IgnoredVersionStaysQuietUntilANewerOneIsKnown)
{
    serveVersion ("1.5.0", "notes");
    runCheck();
    const auto offer = queued<DownloadNewVersion>().front();

    mUpdateMessages.clear();
    // False goes with an issue that stays in the queue: Ignore stores the version and hides the
    // popup, but leaves the offer where it is. Download and "Not Now", which take their offer out,
    // are expected to return true.
    EXPECT_FALSE (press (offer, "Ignore"));
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_IGNORED_VERSION), "1.5.0");
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_KNOWN_VERSION), "1.5.0");
    EXPECT_EQ (mUpdateMessages.joinIntoString ("|"), "HIDE_ACTIONABLE_ISSUE_POPUP");
    EXPECT_EQ (queued<DownloadNewVersion>().size(), 1u) << "the offer stays for the bell";
    EXPECT_FALSE (offer->shouldShowOnEditorConstruction());

    // The same answer in a later instance: queued, not shown.
    mIssues.popActionableIssue (offer);
    // Cleared before the check, so that an empty list afterwards means that this check showed no
    // popup, although it did queue an offer.
    mUpdateMessages.clear();
    runCheck();
    EXPECT_EQ (queued<DownloadNewVersion>().size(), 1u);
    EXPECT_TRUE (mUpdateMessages.isEmpty());

    // A newer version: shown, and offers show by themselves again.
    mIssues.popActionableIssue (queued<DownloadNewVersion>().front());
    // 1.6.0 lies above the ignored 1.5.0, so the stored choice no longer covers what the server
    // names and the popup comes back.
    serveVersion ("1.6.0", "notes");
    runCheck();
    EXPECT_EQ (mUpdateMessages.joinIntoString ("|"), "SHOW_ACTIONABLE_ISSUE_POPUP");
    EXPECT_EQ (queued<DownloadNewVersion>().front()->getVersion(), "1.6.0");
    EXPECT_TRUE (queued<DownloadNewVersion>().front()->shouldShowOnEditorConstruction());
    EXPECT_EQ (mWritesOffTheMessageThread, 0);
}

// The maker's installers cannot run on Linux: there every forced offer and notice can be put
// aside ("Not Now", "Cancel", "Dismiss"), so that none holds the editor.
TEST_F (UpdateFlow, ForcedVersionIsOfferedDownloadedAndInstalledAndCanAlwaysBePutAsideOnLinux)
{
    // The third argument names 1.4.1 as the forced version too. The running version is 1.4.0,
    // which lies below it, and that is why the offer calls 1.4.0 unsupported.
    serveVersion ("1.4.1", "security fix", "1.4.1");
    serveInstaller (installerBytes (1000));
    runCheck();
    // Leaves 1.4.1 recorded as known but the queue empty, so that the second check meets a known
    // version and its offer is not mistaken for the first.
    mIssues.popActionableIssue (queued<DownloadNewVersion>().front());

    // Known already, but forced: shown all the same.
    mUpdateMessages.clear();
    runCheck();
    EXPECT_EQ (mUpdateMessages.joinIntoString ("|"), "SHOW_ACTIONABLE_ISSUE_POPUP");
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_FORCED_VERSION), "1.4.1");

    const auto offer = queued<DownloadNewVersion>().front();
    // The labels expected from here on hold only where the installer cannot run. On a platform
    // that can run it the test stops here, with the reason in plain sight, and not at each label
    // further down.
    ASSERT_FALSE (QRVUpdateIssueHelpers::installerRunsHere());
    EXPECT_TRUE (offer->isForced());
    EXPECT_FALSE (offer->isUnskippable());
    EXPECT_EQ (offer->getMessageToUser(), "Version 1.4.0 is unsupported.");
    EXPECT_EQ (offer->getSubMessageToUser(), "Please download and install the new version.");
    EXPECT_EQ (labelsOf (*offer).joinIntoString ("|"), "Not Now|Download");

    // "Not Now" takes it out of the queue for this session and changes no setting.
    EXPECT_TRUE (press (offer, "Not Now"));
    EXPECT_TRUE (queued<DownloadNewVersion>().empty());
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_FORCED_VERSION), "1.4.1");
    runCheck();
    // Putting the offer aside left the forced version in the settings and the server's answer
    // unchanged, so nothing stands against a new offer. It has to be forced again, or the download
    // below would show no notice.
    const auto again = queued<DownloadNewVersion>();
    ASSERT_EQ (again.size(), 1u) << "the next check offers it again";
    ASSERT_TRUE (again.front()->isForced());

    // Slow enough that the notice is seen before the install offer replaces it.
    serveInstaller (installerBytes (1000), 200, 100, 30);
    EXPECT_TRUE (press (again.front(), "Download"));
    EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), "Download In Progress");
    const auto notice = queued<ForcedVersionDownloadNotification>().front();
    EXPECT_EQ (labelsOf (*notice).joinIntoString ("|"), "Dismiss");
    EXPECT_EQ (notice->getSubMessageToUser(), "Please Wait");

    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! queued<InstallNewVersion>().empty(); }, 15000));
    EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), "Update required") << "the notice went with the install offer";
    // The forced mark has travelled from the offer through the download job to this issue. It
    // changes the texts and turns "Ignore" into "Not Now", but the issue can still be put aside.
    const auto install = queued<InstallNewVersion>().front();
    EXPECT_TRUE (install->isForced());
    EXPECT_EQ (install->getSubMessageToUser(), "Please install the new version.");
    EXPECT_FALSE (install->isUnskippable());
    EXPECT_EQ (labelsOf (*install).joinIntoString ("|"), "Not Now|Install");

    EXPECT_TRUE (press (install, "Install"));
    const auto confirm = queued<InstallNewVersionConfirm>().front();
    EXPECT_EQ (labelsOf (*confirm).joinIntoString ("|"), "Cancel|Continue");

    const QRVStubLauncher launcher (mDataHome.getRoot().getChildFile ("launcher"), 0);
    EXPECT_TRUE (press (confirm, "Continue"));
    const auto progress = queued<ForcedVersionInstallerPopup>().front();
    EXPECT_EQ (labelsOf (*progress).joinIntoString ("|"), "Dismiss") << "quitting the host installs nothing here";
    EXPECT_TRUE (press (progress, "Dismiss"));
    EXPECT_TRUE (queued<ForcedVersionInstallerPopup>().empty());
    EXPECT_EQ (mWritesOffTheMessageThread, 0);
}

// Both answers name 1.4.1 as the latest version, so the forced version is the one difference
// between the two checks. The stored value goes from 1.4.1 back to 0.0.0 and the second offer is
// an ordinary one; a value left standing would keep forcing the user after the backend had
// withdrawn it.
TEST_F (UpdateFlow, AnswerWithoutAForcedVersionClearsAnEarlierOne)
{
    serveVersion ("1.4.1", "fix", "1.4.1");
    runCheck();
    EXPECT_TRUE (queued<DownloadNewVersion>().front()->isForced());
    mIssues.popActionableIssue (queued<DownloadNewVersion>().front());

    serveVersion ("1.4.1", "fix");
    runCheck();
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_FORCED_VERSION), "0.0.0");
    EXPECT_FALSE (queued<DownloadNewVersion>().front()->isForced());
}

TEST_F (UpdateFlow, AForcedVersionThatIsNoVersionTextIsRecordedAsNoneAndKeepsTheSettingsReadable)
{
    // Stored as it came, a control character or a noncharacter made global.settings a document
    // that its own reader refuses, and every setting was lost at the next start.
    for (const auto* forcedVersion : { "\\u0001", "1.4.1\\u000b", "\\uffff", "1.4.1 " })
    {
        // The doubled backslashes leave JSON escapes in the answer, so the odd characters come
        // into being in the JSON parser, as they would with a real backend. The last text has just
        // a trailing space: XML could store it, but it is no version text either and is recorded
        // as 0.0.0 like the others.
        serveVersion ("1.4.1", "fix", forcedVersion);
        runCheck();

        juce::String refusal;
        // Parses the file on disk and not the settings in memory, because a character that XML
        // forbids does its harm when the document is read back.
        const auto stored = QRVXmlHelpers::parseUntrusted (mSettings.getGlobalSettingsFile(), refusal);
        ASSERT_NE (stored, nullptr) << forcedVersion << ": " << refusal;
        EXPECT_EQ (stored->getStringAttribute (QRVVersionHelpers::LAST_FORCED_VERSION.toString()), "0.0.0") << forcedVersion;
        // The unusable forced version costs the answer nothing else: the latest version is still
        // recorded and, below, still offered as an ordinary update.
        EXPECT_EQ (stored->getStringAttribute (QRVVersionHelpers::LAST_KNOWN_VERSION.toString()), "1.4.1") << forcedVersion;
        ASSERT_EQ (queued<DownloadNewVersion>().size(), 1u) << forcedVersion;
        EXPECT_FALSE (queued<DownloadNewVersion>().front()->isForced()) << forcedVersion;
        mIssues.popActionableIssue (queued<DownloadNewVersion>().front());
    }
}

TEST_F (UpdateFlow, DownloadTakesWhatTheBackendNamesNowAndSkipsAnInstallerAlreadyThere)
{
    struct Case { const char* name; bool installerThere; bool folderInItsPlace; bool downloads; };
    for (const auto& c : { Case { "newer version since the offer", false, false, true },
                           Case { "installer already there", true, false, false },
                           Case { "a folder with the installer's name", false, true, true } })
    {
        const auto installer = QRVCheckForUpdateJob::getInstallerFile ("1.6.0");
        // The case before has left an installer here, so the folder is removed and made again
        // before this case sets up its own starting point.
        installer.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (installer.getParentDirectory().createDirectory());
        if (c.installerThere)
        {
            ASSERT_TRUE (installer.replaceWithText ("already here"));
        }
        if (c.folderInItsPlace)
        {
            // Nothing is put inside this folder. One that holds a file is treated differently: the
            // download is refused and the folder left alone, as a later test shows.
            ASSERT_TRUE (installer.createDirectory());
        }

        serveVersion ("1.6.0", "notes");
        serveInstaller (installerBytes (300));
        // The server counts requests over all the cases, so each pass compares with the count at
        // its own start.
        const auto requestsBefore = mServer.countRequestsFor (installerPath);
        mUpdateMessages.clear();

        // The job is given 1.5.0 while the server names 1.6.0. It asks again before it downloads,
        // so the file's place and the version in the offer have to follow the answer and not the
        // argument.
        runToTheEnd (std::make_shared<QRVDownloadUpdateJob> (&mLocator, "1.5.0", false));

        EXPECT_EQ (mServer.countRequestsFor (installerPath) - requestsBefore, c.downloads ? 1 : 0) << c.name;
        // With the installer already there no download begins, so the started message is missing,
        // but the finished message and the popup still come. A listener cannot count on a start
        // before each finish.
        EXPECT_EQ (mUpdateMessages.joinIntoString ("|"),
                   juce::String (c.downloads ? "INSTALLER_DOWNLOAD_STARTED|" : "") + "INSTALLER_DOWNLOAD_FINISHED|SHOW_ACTIONABLE_ISSUE_POPUP") << c.name;
        // An empty folder in the installer's place is no installer: the download replaces it.
        const auto offers = queued<InstallNewVersion>();
        ASSERT_EQ (offers.size(), 1u) << c.name;
        EXPECT_EQ (offers.front()->getVersion(), "1.6.0") << c.name;
        EXPECT_EQ (bytesOf (installer), c.installerThere ? juce::MemoryBlock ("already here", 12) : installerBytes (300)) << c.name;
        mIssues.popActionableIssue (offers.front());
    }
}

TEST_F (UpdateFlow, FailedDownloadTakesTheNoticeAwayAndOffersAgain)
{
    struct Case { bool forced; bool backendAnswers; };
    for (const auto& c : { Case { true, true }, Case { false, true }, Case { true, false } })
    {
        serveVersion ("1.4.1", "fix", c.forced ? "1.4.1" : "");
        if (! c.backendAnswers)
        {
            // Takes the place of the version route set just above, so in this case the job gets no
            // answer and has no address to download from.
            QRVLoopbackHttpServer::Reply unavailable;
            unavailable.statusCode = 503;
            mServer.setRoute (versionPath, unavailable);
        }
        serveInstaller ({}, 404);
        const auto installerRequestsBefore = mServer.countRequestsFor (installerPath);

        mIssues.addActionableIssue (std::make_shared<DownloadNewVersion> (&mLocator, "1.4.1", c.forced), true, true);
        const auto offer = queued<DownloadNewVersion>().front();
        EXPECT_TRUE (press (offer, "Download"));

        // The press has taken the old offer out of the queue, so an offer found here is the one
        // made after the failure. The extra 50 ms would let a second offer or a leftover notice
        // show itself.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! queued<DownloadNewVersion>().empty(); }, 15000));
        qrvRunMessageLoopFor (50);
        // In the third case the version request got a 503, so the forced mark cannot have come
        // from a fresh answer and must have been kept from before the download.
        EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), c.forced ? "Version 1.4.0 is unsupported." : "New update available");
        EXPECT_EQ (queued<DownloadNewVersion>().front()->isForced(), c.forced);
        // One retry of a failed download, no download without an answer.
        EXPECT_EQ (mServer.countRequestsFor (installerPath) - installerRequestsBefore, c.backendAnswers ? 2 : 0);
        EXPECT_FALSE (QRVCheckForUpdateJob::getInstallerFile ("1.4.1").exists());

        mIssues.popActionableIssue (queued<DownloadNewVersion>().front());
    }
}

TEST_F (UpdateFlow, CheckRemovesStaleFilesKeepsTheInstallerAndOffersToInstallIt)
{
    const auto folder = versionFolder ("1.5.0");
    // A subfolder with a file in it stands beside the loose files. The check is expected to clear
    // the loose ones, hidden and partly downloaded files included, and to leave the subfolder and
    // the finished installer.
    ASSERT_TRUE (folder.getChildFile ("keep me/inner.txt").create());
    for (const auto* name : { "Changelog.txt", "old.txt", ".hidden", "Tiravo v1.5.0.pkg.part" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("stale"));
    const auto installer = folder.getChildFile ("Tiravo v1.5.0.pkg");
    ASSERT_TRUE (installer.replaceWithData ("\x01\x02pkg", 5));

    serveVersion ("1.5.0", "new notes");
    runCheck();

    juce::StringArray left;
    // Hidden entries are listed as well, since ignoreHiddenFiles is not asked for, so a .hidden
    // left behind would show up.
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        left.add (entry.getFileName());
    // The order of a directory listing is not fixed. The case-sensitive sort puts capitals before
    // small letters, which is why "keep me" comes last.
    left.sort (false);
    EXPECT_EQ (left.joinIntoString ("|"), "Changelog.txt|Tiravo v1.5.0.pkg|keep me");
    EXPECT_EQ (bytesOf (installer), juce::MemoryBlock ("\x01\x02pkg", 5));
    EXPECT_EQ (folder.getChildFile ("Changelog.txt").loadFileAsString(), "new notes");
    ASSERT_EQ (queued<InstallNewVersion>().size(), 1u);
    EXPECT_TRUE (queued<DownloadNewVersion>().empty());
    EXPECT_EQ (queued<InstallNewVersion>().front()->getInstaller(), installer);
}

TEST_F (UpdateFlow, AVersionFolderReachedThroughALinkKeepsTheFilesItLeadsTo)
{
    // A symbolic link where the version's folder or the updates folder stands leads to a folder
    // the product does not own: neither the check nor a download removes or writes anything in
    // it, and nothing is offered.
    const auto userFolder = mDataHome.getRoot().getChildFile ("Documents");
    // link is where the symbolic link is put, userFiles the folder that version 1.5.0 then leads
    // to. With the link at the version folder that is Documents itself; with the link at the
    // updates folder it is Documents/1.5.0, one level further down, so the files are laid out
    // there.
    struct Case { const char* name; juce::File link; juce::File userFiles; };
    for (const auto& c : { Case { "version folder", versionFolder ("1.5.0"), userFolder },
                           Case { "updates folder", QRVFolderManager::getUpdatesFolder(), userFolder.getChildFile ("1.5.0") } })
    {
        ASSERT_TRUE (c.userFiles.createDirectory()) << c.name;
        ASSERT_TRUE (c.userFiles.getChildFile ("thesis.txt").replaceWithText ("years of work")) << c.name;
        ASSERT_TRUE (c.userFiles.getChildFile ("Changelog.txt").replaceWithText ("mine")) << c.name;
        // symlink() fails when its name is already taken, so whatever stands there goes first.
        ASSERT_TRUE (c.link.deleteRecursively()) << c.name;
        ASSERT_EQ (symlink (userFolder.getFullPathName().toRawUTF8(), c.link.getFullPathName().toRawUTF8()), 0) << c.name;

        serveVersion ("1.5.0", "notes");
        serveInstaller (installerBytes (300));
        runCheck();
        runToTheEnd (std::make_shared<QRVDownloadUpdateJob> (&mLocator, "1.5.0", false));

        EXPECT_EQ (mServer.countRequestsFor (installerPath), 0) << c.name;
        juce::StringArray left;
        for (const auto& entry : c.userFiles.findChildFiles (juce::File::findFilesAndDirectories, false))
            left.add (entry.getFileName() + "=" + entry.loadFileAsString());
        // The two files stand for the two ways of doing damage: thesis.txt would go if the folder
        // were cleaned of stale files, and Changelog.txt would be overwritten if the new notes
        // were written.
        left.sort (false);
        EXPECT_EQ (left.joinIntoString ("|"), "Changelog.txt=mine|thesis.txt=years of work") << c.name;
        EXPECT_EQ (mIssues.getNumIssues(), 0) << c.name << ": " << queuedHeadlines().joinIntoString ("|");

        for (const auto& issue : mIssues.getAllIssues())
            mIssues.popActionableIssue (issue);
        // unlink() takes away the link itself and not the folder behind it. The link goes before
        // that folder is deleted, so the next case does not start with a link that leads nowhere.
        ASSERT_EQ (unlink (c.link.getFullPathName().toRawUTF8()), 0) << c.name;
        ASSERT_TRUE (userFolder.deleteRecursively()) << c.name;
    }
}

TEST_F (UpdateFlow, ACheckInAnotherProcessLeavesTheInstallerThisOneIsDownloadingWhole)
{
    // Another host with an instance of its own checks while this one downloads: its cleaning of
    // the version's folder must not take away the file the download is being written into.
    serveVersion ("1.5.0", "notes");
    // Served slowly, so that the download is still being written when the other process runs its
    // check.
    serveInstaller (installerBytes (3000), 200, 100, 20);
    const auto folder = versionFolder ("1.5.0");

    // The child is started first and waits for a file to appear in the version's folder, which
    // keeps its check from running before the download has begun. It reports through its exit
    // code: 0 for a check that asked its backend once, 2 when no file came in time and 3 for any
    // other number of requests.
    const int otherProcess = qrvStartChildProcess ([this, folder]
    {
        // Its check starts once the download has begun writing.
        for (int waited = 0; folder.getNumberOfChildFiles (juce::File::findFiles) == 0; waited += 5)
        {
            // Each turn sleeps 5000 microseconds, which is the 5 added to waited, so the
            // comparison is roughly in milliseconds. Without this bound a download that never
            // began would leave the child waiting for good.
            if (waited > qrvHangGuardMs)
                return 2;
            usleep (5000);
        }
        // Its own backend: this process's server is busy serving the download meanwhile.
        QRVLoopbackHttpServer backend;
        backend.setResponse (200, R"({"version":"1.5.0","changelog":"notes","download_url_mac":"x"})");
        QRVBackendHelpers::setHostOverride (backend.getBaseAddress());
        QRVCheckForUpdateJob check (&mLocator);
        // Called directly and not through a pool, so the check is over when the call returns and
        // its requests can be counted at once.
        check.runJob();
        return backend.getRequests().size() == 1 ? 0 : 3;
    });
    ASSERT_GT (otherProcess, 0);

    runToTheEnd (std::make_shared<QRVDownloadUpdateJob> (&mLocator, "1.5.0", false));

    EXPECT_EQ (qrvFinishChildProcess (otherProcess), 0);
    // The content is compared and not just the file's presence, since a partial file removed in
    // mid-download could still end in an installer with a piece missing.
    EXPECT_EQ (bytesOf (folder.getChildFile ("Tiravo v1.5.0.pkg")), installerBytes (3000));
    EXPECT_EQ (queued<InstallNewVersion>().size(), 1u) << queuedHeadlines().joinIntoString ("|");
    EXPECT_EQ (folder.getChildFile ("Changelog.txt").loadFileAsString(), "notes");
}

TEST_F (UpdateFlow, AChangeLogTheDiskCutsShortIsNotLeftCutAndTheUpdateIsOfferedAllTheSame)
{
    const juce::String notes { "1.5.0\nFaster morphing\nFixes\n" };
    // The notes have 28 bytes and grow to 31 when written, so the limits tried below are 0, 1, 15
    // and 30. The last one misses a complete file by a single byte.
    const auto written = (size_t) notes.getNumBytesAsUTF8() + 3;   // each of the 3 line feeds becomes CR LF
    serveVersion ("1.5.0", notes);
    const auto folder = versionFolder ("1.5.0");
    ASSERT_TRUE (folder.createDirectory());

    // Cut short at the start, after a byte, half way and one byte before the end; the check runs
    // in a child on its own thread, which is the message thread there too.
    for (const auto limit : { (size_t) 0, (size_t) 1, written / 2, written - 1 })
    {
        SCOPED_TRACE ("file sizes limited to " + juce::String ((int) limit) + " bytes");
        // An older change log is already there, so the test also shows that it is not left to pass
        // for the notes of this version when the new ones cannot be written.
        ASSERT_TRUE (folder.getChildFile ("Changelog.txt").replaceWithText ("old notes"));

        // The size limit applies to the child alone, so the parent can go on writing and each pass
        // can set a limit of its own. The offers are counted inside the child because its issue
        // queue is in its own memory, which the parent does not see.
        const int offers = qrvRunInChildProcess ([this, limit]
        {
            QRVCheckForUpdateJob check (&mLocator);
            // Set once the job has been built and just before it runs, so that it bears on what
            // the check writes.
            qrvLimitFileSizes ((long) limit);
            check.runJob();
            return (int) queued<DownloadNewVersion>().size();
        });

        EXPECT_EQ (offers, 1) << "the update is offered all the same";
        EXPECT_FALSE (folder.getChildFile ("Changelog.txt").exists()) << "no cut change log is left for the offer to show";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing is left in the version's folder";
    }
}

TEST_F (UpdateFlow, FolderThatKeepsItsFilesIsReportedAndNothingIsOffered)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root";

    const auto folder = versionFolder ("1.5.0");
    ASSERT_TRUE (folder.getChildFile ("old.txt").replaceWithText ("stale"));
    // Removing or adding an entry needs write permission on the folder, not on the file. Mode 0555
    // takes that away but still lets the folder be listed, so the check sees old.txt and cannot
    // delete it.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    serveVersion ("1.5.0", "notes");
    runCheck();
    // Given back before the assertions: a fatal one leaves the test at once, and the folder would
    // stay closed to whatever clears up afterwards.
    chmod (folder.getFullPathName().toRawUTF8(), 0755);

    const auto reports = queued<QRVIssues::DiskPermissionsFailed>();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports.front()->getPath(), folder.getFullPathName());
    EXPECT_EQ (reports.front()->getKindWord(), "folder");
    EXPECT_TRUE (queued<DownloadNewVersion>().empty());
    EXPECT_FALSE (folder.getChildFile ("Changelog.txt").exists());
}

TEST_F (UpdateFlow, WhatStandsWhereTheInstallerGoesIsLoggedAndTheVersionIsOfferedOnlyOnceItHasGone)
{
    // The installer has nowhere to land: an offer's download failed (after fetching the whole
    // installer, where a folder took its name) and the offer came back, at every check and every
    // press, without a word about what stood in the way.
    serveVersion ("1.5.0", "notes");
    serveInstaller (installerBytes (300));
    const auto installer = versionFolder ("1.5.0").getChildFile ("Tiravo v1.5.0.pkg");
    const juce::String fileOnTheWay ("a file stands where a folder goes on the way to the folder of version 1.5.0: ");
    struct Case { const char* name; juce::File blocking; bool isFolder; juce::String logged; };
    for (const auto& c : { Case { "file at the version folder", versionFolder ("1.5.0"), false, fileOnTheWay },
                           Case { "file at the updates folder", QRVFolderManager::getUpdatesFolder(), false, fileOnTheWay },
                           Case { "folder at the installer", installer, true, "a folder stands where the installer of version 1.5.0 goes: " } })
    {
        SCOPED_TRACE (c.name);
        // Begins each case with no updates folder at all, since one of them needs a plain file at
        // that very path.
        ASSERT_TRUE (QRVFolderManager::getUpdatesFolder().deleteRecursively());
        ASSERT_TRUE (c.blocking.getParentDirectory().createDirectory());
        // A blocking folder gets a file inside, which sets it apart from the empty folder a
        // download may replace. A blocking file is itself the thing to be kept. Either way inside
        // is what must still read "not ours" at the end.
        const auto inside = c.isFolder ? c.blocking.getChildFile ("mine.txt") : c.blocking;
        ASSERT_TRUE (inside.getParentDirectory().createDirectory());
        ASSERT_TRUE (inside.replaceWithText ("not ours"));
        // The check and the refused download describe the obstacle in the same words, so the text
        // is put together once and looked for in both log lines.
        const auto described = c.logged + c.blocking.getFullPathName();
        const auto installerRequestsBefore = mServer.countRequestsFor (installerPath);
        const QRVTestLogCapture log;

        runCheck();
        EXPECT_EQ (mIssues.getNumIssues(), 0) << queuedHeadlines().joinIntoString ("|");
        // The version counts as known although it was not offered; recording it does not depend on
        // a place for the installer.
        EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_KNOWN_VERSION), "1.5.0");
        EXPECT_EQ (log.countLinesContaining ("update check: version 1.5.0 is not offered: " + described), 1);

        // An offer made before it came: its download is refused once and not offered again.
        runToTheEnd (std::make_shared<QRVDownloadUpdateJob> (&mLocator, "1.5.0", false));
        EXPECT_EQ (mIssues.getNumIssues(), 0) << queuedHeadlines().joinIntoString ("|");
        // The count has not moved, so the refusal comes before the installer is fetched and not
        // after a whole download that could not be stored.
        EXPECT_EQ (mServer.countRequestsFor (installerPath), installerRequestsBefore);
        EXPECT_EQ (log.countLinesContaining ("installer download refused: " + described + "; the update is not offered again"), 1);
        EXPECT_EQ (inside.loadFileAsString(), "not ours") << "not ours to remove";

        // Once it has gone, the next check offers the version.
        ASSERT_TRUE (c.blocking.deleteRecursively());
        // The version has been known since the first check of this case, yet it is offered now. A
        // known version that was held back must not be taken for one the user has already been
        // offered.
        runCheck();
        EXPECT_EQ (queued<DownloadNewVersion>().size(), 1u) << queuedHeadlines().joinIntoString ("|");
        EXPECT_TRUE (versionFolder ("1.5.0").isDirectory());
        for (const auto& issue : mIssues.getAllIssues())
            mIssues.popActionableIssue (issue);
    }
}

TEST_F (UpdateFlow, AnUpdatesFolderWhereNoVersionFolderCanBeMadeIsReportedAndNothingIsOffered)
{
    if (qrvIsRunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root";

    const auto updates = QRVFolderManager::getUpdatesFolder();
    ASSERT_TRUE (updates.createDirectory());
    // This time the parent is closed to writing, so the folder for 1.5.0 cannot be made in it. The
    // report therefore names the updates folder, where the test with old.txt expects the version's
    // own folder.
    ASSERT_EQ (chmod (updates.getFullPathName().toRawUTF8(), 0555), 0);

    serveVersion ("1.5.0", "notes");
    runCheck();
    // Opened again before the first fatal assertion, as in the test with old.txt.
    chmod (updates.getFullPathName().toRawUTF8(), 0755);

    const auto reports = queued<QRVIssues::DiskPermissionsFailed>();
    ASSERT_EQ (reports.size(), 1u) << queuedHeadlines().joinIntoString ("|");
    EXPECT_EQ (reports.front()->getPath(), updates.getFullPathName());
    EXPECT_TRUE (queued<DownloadNewVersion>().empty());
}

TEST_F (UpdateFlow, VersionTextsThatAreNotPlainNumbersNameNoFolderAndOfferNothing)
{
    for (const auto* version : { "../../../escape", "1.5.0/../../x", "9..", "1.5", "1.5.0.1", "1.5.0-beta", "1.5.0 ", "" })
    {
        serveVersion (version, "notes");
        runCheck();
        EXPECT_EQ (QRVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << version;
        EXPECT_EQ (mIssues.getNumIssues(), 0) << version;
        // Nothing is reset between the passes, so one text that got recorded would make the later
        // passes fail too.
        EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_KNOWN_VERSION), "<absent>") << version;
    }
    EXPECT_FALSE (mDataHome.getRoot().getChildFile ("escape").exists());
}

TEST_F (UpdateFlow, ACheckRedirectedToAnotherHostWritesNothingAndOffersNothing)
{
    QRVLoopbackHttpServer elsewhere;   // another port: another host as far as an origin goes
    // A complete answer with a newer version: if the redirect were followed, it would show as a
    // request here, a recorded version, a change log and an offer, each of which is ruled out
    // below.
    elsewhere.setResponse (200, R"({"version":"1.5.0","changelog":"from elsewhere","download_url_mac":"https://downloads.varnel-audio.com/x.pkg"})");
    mServer.setRoute (versionPath, QRVLoopbackHttpServer::Reply::redirectTo (elsewhere.getBaseAddress() + versionPath));
    const QRVTestLogCapture log;

    runCheck();

    EXPECT_TRUE (elsewhere.getRequests().empty());
    EXPECT_EQ (log.countLinesContaining ("redirect refused: not the backend's own host"), 1);
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_KNOWN_VERSION), "<absent>");
    EXPECT_FALSE (QRVFolderManager::getUpdateChangelog ("1.5.0").exists());
    EXPECT_EQ (QRVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (mIssues.getNumIssues(), 0);
}

TEST_F (UpdateFlow, AnInstallerAddressOnAnotherHostIsRefusedOnceAndNotOfferedAgain)
{
    QRVLoopbackHttpServer elsewhere;
    elsewhere.setResponse (200, "not an installer");

    // Forced updates are tried too, because a forced offer does come back after a failed download.
    // A refused address is different: trying again would meet the same address, so neither kind is
    // offered again.
    for (const bool forced : { false, true })
    {
        // Written out here and not left to serveVersion(), because the installer's address has to
        // lead to the second server.
        const auto json = "{\"version\":\"1.4.1\",\"changelog\":\"fix\",\"download_url_mac\":\"" + elsewhere.getBaseAddress() + installerPath + "\""
                          + (forced ? ",\"last_forced_update_version\":\"1.4.1\"}" : "}");
        mServer.setResponse (200, {});
        QRVLoopbackHttpServer::Reply version;
        version.body = json;
        mServer.setRoute (versionPath, version);
        const QRVTestLogCapture log;
        mUpdateMessages.clear();

        mIssues.addActionableIssue (std::make_shared<DownloadNewVersion> (&mLocator, "1.4.1", forced), true, true);
        EXPECT_TRUE (press (queued<DownloadNewVersion>().front(), "Download"));
        // A refusal queues no issue that could be waited for, so the log line marks the end. The
        // 200 ms after it give an offer that should not come the time to appear before the queue
        // is checked.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return log.countLinesContaining ("installer download refused") > 0; }, 15000));
        qrvRunMessageLoopFor (200);

        EXPECT_EQ (log.countLinesContaining ("installer download refused: the address is not on the download host: " + elsewhere.getBaseAddress()), 1) << forced;
        EXPECT_EQ (mIssues.getNumIssues(), 0) << queuedHeadlines().joinIntoString ("|");
        // The address is judged before the download is announced, so no listener is told of a
        // start that would have no finish.
        EXPECT_FALSE (mUpdateMessages.contains (QRVDownloadUpdateJob::downloadStartedMessage)) << forced;
        EXPECT_FALSE (QRVCheckForUpdateJob::getInstallerFile ("1.4.1").exists()) << forced;
    }
    // Checked after both passes, so it covers the forced and the unforced download alike.
    EXPECT_TRUE (elsewhere.getRequests().empty());
}

TEST_F (UpdateFlow, AnInstallerAddressIsJudgedOnTheMessageThreadWhereTheInstanceCannotGoMeanwhile)
{
    // Once its step on the message thread has ended, the job's instance may go at any moment: what
    // the job still needs of it, the download host its settings name, it learns in that step.
    SettingsAskedOffTheMessageThread settings (&mLocator);
    // The job reaches the settings through the locator, so exchanging them there is enough to have
    // its questions counted.
    mLocator.setGlobalInfo (&settings);

    QRVLoopbackHttpServer elsewhere;
    elsewhere.setResponse (200, "not an installer");
    QRVLoopbackHttpServer::Reply version;
    version.body = "{\"version\":\"1.4.1\",\"changelog\":\"fix\",\"download_url_mac\":\"" + elsewhere.getBaseAddress() + installerPath + "\"}";
    mServer.setRoute (versionPath, version);
    const QRVTestLogCapture log;

    mIssues.addActionableIssue (std::make_shared<DownloadNewVersion> (&mLocator, "1.4.1", false), true, true);
    EXPECT_TRUE (press (queued<DownloadNewVersion>().front(), "Download"));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return log.countLinesContaining ("installer download refused") > 0; }, 15000));
    // The pools are stopped before the locator is pointed back and the counter is read: a job
    // still running could ask these settings while they are being taken away, or raise the count
    // after it was checked.
    mPools.stopAllJobs();
    mLocator.setGlobalInfo (&mSettings);

    EXPECT_EQ (settings.mAskedOffTheMessageThread.load(), 0);
    EXPECT_TRUE (elsewhere.getRequests().empty());
}

TEST_F (UpdateFlow, OwnVersionIsRecordedButNotOffered)
{
    // The server names the version that is running, so there is nothing to offer and not even a
    // folder is made for it.
    serveVersion ("1.4.0", "notes");
    runCheck();
    EXPECT_EQ (savedSetting (QRVVersionHelpers::LAST_KNOWN_VERSION), "1.4.0");
    EXPECT_EQ (QRVFolderManager::getUpdatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (mIssues.hasIssuesInQueue());

    // 1.10.0 is newer than 1.9.0: numbers, not text.
    serveVersion ("1.10.0", "notes");
    // The running version is 1.4.0. Compared as text, 1.10.0 would come before it, since 1 sorts
    // before 4, and no offer would be made.
    runCheck();
    EXPECT_EQ (queued<DownloadNewVersion>().size(), 1u);
}

TEST_F (UpdateFlow, OneCheckOfTheProcessRunsAtATime)
{
    // A second instance with pools of its own, asking the same backend.
    QRVThreadPoolManager otherPools { &mLocator };
    // With no answer coming the first check stays open for as long as the test needs it, so the
    // second has something to wait for.
    mServer.setStalling (true);

    auto first = std::make_shared<QRVCheckForUpdateJob> (&mLocator);
    auto second = std::make_shared<QRVCheckForUpdateJob> (&mLocator);
    mPools.processJob (first, {}, {});
    ASSERT_TRUE (mServer.waitForRequests (1));
    otherPools.processJob (second, {}, {});

    // That a request does not come cannot be waited for, so the loop runs for a fixed time in
    // which a second check that did not wait would have reached the server.
    qrvRunMessageLoopFor (400);
    EXPECT_EQ (mServer.getRequests().size(), 1u) << "the second check waits for the first";

    // Stopping the first check must also release its turn. If it did not, the second request would
    // never arrive and later checks in the process would be held up too.
    mPools.removeJobs (0, { first }, 5000);
    EXPECT_TRUE (mServer.waitForRequests (2));
    // The second check is stalled as well by now, so it is stopped here, before its pools go out
    // of scope at the end of the test.
    otherPools.removeJobs (0, { second }, 5000);
}

} // namespace
} // namespace QRVUpdateFlowTest
