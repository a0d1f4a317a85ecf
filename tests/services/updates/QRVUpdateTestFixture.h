#pragma once

#include "core/helpers/QRVVersionHelpers.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfo.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueBase.h"
#include "services/requests/QRVNetworkTestFixture.h"
#include "services/updates/QRVCheckForUpdateJob.h"
#include "services/updates/QRVDownloadUpdateJob.h"

#include <stdlib.h>

/** The update flow of one instance on real parts: settings in a temporary "global.settings", the
    issue queue, bus, pools and request manager, the backend served on loopback with a route for
    the latest version and one for the installer. Buttons are pressed as the popup presses them: a
    button that answers true takes its issue out of the queue. */
class QRVUpdateTest : public QRVNetworkTest, private juce::ValueTree::Listener
{
protected:
    inline static const juce::String versionPath { "/api/v2/products/tiravo/versions/latest" };
    inline static const juce::String installerPath { "/files/Tiravo.pkg" };

    QRVUpdateTest()
    {
        mLocator.setGlobalInfo (&mSettings);
        mLocator.setActionableIssueManager (&mIssues);
        // The logger writes its defaults into the settings when it is made: here, as in the
        // instance, on the message thread and before anything else.
        mLocator.getLogStream();
        mSettings.getGlobalValueTree().addListener (this);

        for (const auto& name : { juce::String ("SHOW_ACTIONABLE_ISSUE_POPUP"), juce::String ("HIDE_ACTIONABLE_ISSUE_POPUP"),
                                  QRVDownloadUpdateJob::downloadStartedMessage, QRVDownloadUpdateJob::downloadFinishedMessage })
            mUpdateRecorder.listenToMessage (name);
        mUpdateRecorder.mMessageCallback = [this] (const QRVMessage* message) { mUpdateMessages.add (message->mName); };
    }

    ~QRVUpdateTest() override
    {
        mPools.stopAllJobs();
        mSettings.getGlobalValueTree().removeListener (this);
    }

    /** The backend's answer about the latest version, with the installer served on loopback. */
    void serveVersion (const juce::String& version, const juce::String& changelog, const juce::String& forcedVersion = {})
    {
        auto json = "{\"version\":\"" + version + "\",\"changelog\":" + juce::JSON::toString (changelog)
                    + ",\"download_url_mac\":\"" + mServer.getBaseAddress() + installerPath + "\"";
        if (forcedVersion.isNotEmpty())
            json << ",\"last_forced_update_version\":\"" << forcedVersion << "\"";
        json << "}";
        QRVLoopbackHttpServer::Reply reply;
        reply.body = json;
        mServer.setRoute (versionPath, reply);
    }

    void serveInstaller (const juce::MemoryBlock& bytes, int status = 200, int chunkBytes = 0, int chunkDelayMs = 0)
    {
        QRVLoopbackHttpServer::Reply reply;
        reply.statusCode = status;
        reply.bodyBytes = juce::MemoryBlock (bytes);   // copy assignment hands memcpy a null source when empty
        reply.dribbleBytes = chunkBytes;
        reply.dribbleIntervalMs = chunkDelayMs;
        mServer.setRoute (installerPath, reply);
    }

    template <typename Job>
    void runToTheEnd (std::shared_ptr<Job> job)
    {
        mPools.processJob (job, {}, {});
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mPools.containsJob (job); }, 15000));
        qrvRunMessageLoopFor (20);   // the bus messages posted on the way
    }

    void runCheck() { runToTheEnd (std::make_shared<QRVCheckForUpdateJob> (&mLocator)); }

    template <typename IssueType>
    std::vector<std::shared_ptr<IssueType>> queued()
    {
        std::vector<std::shared_ptr<IssueType>> found;
        for (const auto& issue : mIssues.getAllIssues())
            if (auto typed = std::dynamic_pointer_cast<IssueType> (issue))
                found.push_back (typed);
        return found;
    }

    juce::StringArray queuedHeadlines()
    {
        juce::StringArray headlines;
        for (const auto& issue : mIssues.getAllIssues())
            headlines.add (issue->getMessageToUser());
        return headlines;
    }

    static juce::StringArray labelsOf (const QRVIssues::IssueBase& issue)
    {
        juce::StringArray labels;
        for (const auto& button : issue.getButtonDescriptions())
            labels.add (button.label);
        return labels;
    }

    /** Presses the button as the popup does; returns what the action answered. */
    bool press (const std::shared_ptr<QRVIssues::IssueBase>& issue, const juce::String& label)
    {
        for (const auto& button : issue->getButtonDescriptions())
        {
            if (button.label != label)
                continue;

            const bool dealtWith = button.action();
            if (dealtWith)
                mIssues.popActionableIssue (issue);
            qrvRunMessageLoopFor (20);
            return dealtWith;
        }
        ADD_FAILURE() << "no button " << label;
        return false;
    }

    /** A setting as the file on disk holds it, read back independently of the settings object. */
    juce::String savedSetting (const juce::Identifier& key)
    {
        const auto xml = juce::parseXML (mSettings.getGlobalSettingsFile());
        return xml != nullptr ? xml->getStringAttribute (key.toString(), "<absent>") : juce::String ("<no file>");
    }

    static juce::File versionFolder (const juce::String& version) { return QRVFolderManager::getUpdatesFolder().getChildFile (version); }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    /** Setting writes that did not happen on the message thread. */
    int mWritesOffTheMessageThread = 0;

    QRVGlobalInfo mSettings { &mLocator };
    QRVActionableIssueManager mIssues { &mLocator };
    QRVMessageListener mUpdateRecorder { &mLocator };
    juce::StringArray mUpdateMessages;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++mWritesOffTheMessageThread;
    }
};

/** A stand-in for the desktop's launchers for the length of a test: PATH names only a folder that
    holds an "xdg-open" script, which records its arguments and exits with the given status. */
class QRVStubLauncher
{
public:
    QRVStubLauncher (const juce::File& folder, int exitStatus)
        : mFolder (folder),
          mOldPath (getenv ("PATH") != nullptr ? getenv ("PATH") : "")
    {
        mFolder.createDirectory();
        const auto script = mFolder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + getArgumentsFile().getFullPathName() + "\"\nexit "
                                + juce::String (exitStatus) + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", mFolder.getFullPathName().toRawUTF8(), 1);
    }

    ~QRVStubLauncher() { setenv ("PATH", mOldPath.toRawUTF8(), 1); }

    juce::File getArgumentsFile() const { return mFolder.getChildFile ("arguments.txt"); }

private:
    const juce::File mFolder;
    const juce::String mOldPath;
};
