#include "processor/QRVSubPresetTestFixture.h"

#include "core/presets/QRVSaveSubPresetAction.h"
#include "services/analytics/QRVAnalyticsManager.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"
#include "support/QRVScopedFileSizeLimit.h"

namespace QRVSaveSubPresetActionTest
{
namespace
{

// The save use case without a button or a dialog: a whole instance on a temporary support folder,
// real files, the bus and the issue queue of the instance.

namespace
{
    using Result = QRVSaveSubPresetAction::Result;

    class SaveSubPresetAction : public QRVSubPresetFixture
    {
    protected:
        /** Saves through an action whose access check is the framework's own, recording each file it is asked about. */
        Result save (const juce::File& chosen, int nodeID = effectNodeID)
        {
            QRVSaveSubPresetAction action (&mProcessor, [this] (const juce::File& file)
            {
                mAccessChecked.add (file.getFullPathName());
                return QRVIssues::DiskPermissionsFailed::checkAccess (&mProcessor, file);
            });
            return action.save (nodeID, group, chosen);
        }

        void clearIssues()
        {
            for (const auto& issue : mProcessor.getActionableIssueManager()->getAllIssues())
                mProcessor.getActionableIssueManager()->popActionableIssue (issue);
        }

        static juce::File root() { return QRVFolderManager::getSubPresetsRootFolder(); }
        static juce::File user() { return QRVFolderManager::getUserSubPresetsFolder (group); }

        juce::StringArray mAccessChecked;
    };
}

TEST_F (SaveSubPresetAction, ASaveWritesTheNodesStateThenNamesAnnouncesAndCountsIt)
{
    auto* analytics = dynamic_cast<QRVAnalyticsManager*> (mProcessor.getAnalyticsManagerInterface());
    ASSERT_NE (analytics, nullptr);
    analytics->startSessionFunnel();
    nodeState().setProperty (markerProperty, "bright state", nullptr);
    // The name announced is the one the file got: when the bus delivers, the file must be there.
    juce::String fileWhenAnnounced;
    mListener.mMessageCallback = [&] (const QRVMessage* message)
    {
        mMessages.add (message->mName + "(" + message->mValue1.toString() + ")");
        fileWhenAnnounced = user().getChildFile ("Bright.xml").loadFileAsString();
    };

    EXPECT_EQ (save (user().getChildFile ("Bright")), Result::saved);

    const auto file = user().getChildFile ("Bright.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (mAccessChecked.joinIntoString (","), file.getFullPathName());
    const auto saved = juce::ValueTree::fromXml (file.loadFileAsString());
    EXPECT_EQ (saved.getType().toString(), "QRVTiravoNode");
    EXPECT_EQ (saved.getChildWithName ("Meta")["PRODUCT_ID"].toString(), "tiravo");
    EXPECT_EQ (saved.getChildWithName ("Node_Properties")["SubPresetName"].toString(), "Bright");
    EXPECT_EQ (saved.getChildWithName ("Node_Properties")[markerProperty].toString(), "bright state");
    EXPECT_EQ (fileWhenAnnounced, file.loadFileAsString());

    EXPECT_EQ (subPresetName(), "Bright");
    EXPECT_EQ (mMessages.joinIntoString (","), "SUB_PRESET_SAVED(Tiravo)");
    EXPECT_GT (analytics->getLastActivityTime(), 0);
    EXPECT_TRUE (issueMessages().isEmpty());
    EXPECT_EQ (user().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left";
}

TEST_F (SaveSubPresetAction, EveryNameTheDiskTakesIsSavedUnderThatName)
{
    // The names as the dialog hands them back: a full path in the user folder, without the
    // extension, whose name may start with "~" or be as long as a file name may be.
    const juce::String names[] { "~Warm", "~", "Warm.v2", juce::String::repeatedString ("a", 251) };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.substring (0, 20) + " (" + juce::String (name.length()) + " characters)");
        clearIssues();
        mMessages.clear();
        const juce::File chosen (user().getFullPathName() + "/" + name);
        const juce::File expected (user().getFullPathName() + "/" + name + ".xml");

        EXPECT_EQ (save (chosen), Result::saved);

        EXPECT_EQ (issueMessages().joinIntoString (","), "");
        ASSERT_TRUE (expected.existsAsFile());
        const auto saved = juce::ValueTree::fromXml (expected.loadFileAsString());
        EXPECT_EQ (saved.getChildWithName ("Node_Properties")["SubPresetName"].toString(), name);
        EXPECT_EQ (subPresetName(), name);
        EXPECT_EQ (mMessages.joinIntoString (","), "SUB_PRESET_SAVED(Tiravo)");
        EXPECT_EQ (user().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the saved file";
        ASSERT_TRUE (expected.deleteFile());
    }
}

TEST_F (SaveSubPresetAction, TheChecksRunInOrderAndTheFirstRefusalDecides)
{
    // Where the access check is asked at all: a place at the wrong depth is refused before it, and
    // a folder without access is refused before the name is looked at.
    struct Case { juce::String chosen; bool createFolder; bool accessAsked; juce::String message; };
    const Case cases[] {
        { "Tiravo/User/Deeper/Bright.xml", true, false, "Invalid preset location" },
        { "Tiravo/Bright.xml", true, false, "Invalid preset location" },
        { "Tiravo/User/Deeper/What?.xml", true, false, "Invalid preset location" },
        { "Tiravo/Missing/What?.xml", false, true, "Incorrect file permissions" },
        { "Tiravo/Missing/ .xml", false, true, "Incorrect file permissions" },
        { "Tiravo/User/ .xml", true, true, "Empty preset name" },
        { "Tiravo/User/What?*.xml", true, true, "Incompatible preset name" },
    };

    actions().setSubPresetName (effectNodeID, "Before");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        const auto chosen = root().getChildFile (c.chosen);
        if (c.createFolder)
        {
            ASSERT_TRUE (chosen.getParentDirectory().createDirectory());
        }
        clearIssues();
        mAccessChecked.clear();

        EXPECT_EQ (save (chosen), Result::refused);

        EXPECT_EQ (mAccessChecked.size(), c.accessAsked ? 1 : 0);
        EXPECT_EQ (issueMessages().joinIntoString (","), c.message);
        EXPECT_EQ (chosen.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 0);
        EXPECT_EQ (c.createFolder, chosen.getParentDirectory().exists()) << "a refusal creates no folder";
        EXPECT_EQ (subPresetName(), "Before");
        EXPECT_TRUE (mMessages.isEmpty());
    }
}

TEST_F (SaveSubPresetAction, AnEmptyChoiceIsACancelThatTouchesNothing)
{
    const auto stateBefore = nodeStateText();

    EXPECT_EQ (save (juce::File()), Result::cancelled);

    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_TRUE (mAccessChecked.isEmpty());
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_TRUE (issueMessages().isEmpty());
}

TEST_F (SaveSubPresetAction, AFailedWriteKeepsTheOldFileAndNameAndIsNotAnnounced)
{
    auto* analytics = dynamic_cast<QRVAnalyticsManager*> (mProcessor.getAnalyticsManagerInterface());
    analytics->startSessionFunnel();
    actions().setSubPresetName (effectNodeID, "Before");

    // The disk is full: the write cannot happen.
    const auto file = writeText ("User/Bright.xml", "<Old/>");
    {
        const QRVScopedFileSizeLimit fullDisk (0);
        EXPECT_EQ (save (file), Result::failed);
    }

    EXPECT_EQ (file.loadFileAsString(), "<Old/>");
    EXPECT_EQ (subPresetName(), "Before");
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_EQ (analytics->getLastActivityTime(), 0);
    EXPECT_EQ (issueMessages().joinIntoString (","), "Preset could not be saved");

    // A node id that names no node has no state to save: nothing is written, and the user is told.
    clearIssues();
    EXPECT_EQ (save (user().getChildFile ("Nobody.xml"), 42), Result::failed);
    EXPECT_FALSE (user().getChildFile ("Nobody.xml").exists());
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_EQ (issueMessages().joinIntoString (","), "Preset could not be saved");
}

} // namespace
} // namespace QRVSaveSubPresetActionTest
