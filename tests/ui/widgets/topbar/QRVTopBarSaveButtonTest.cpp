/*
 * Runs a save button from the press to the written file and checks what is left on disk, in the
 * node's state, in the message list and among the user's issues. The fixture puts a function in
 * place of the file dialog: it notes the start folder and posts the prepared answer to the message
 * loop. saveAs sets that answer, presses the button and waits until the callback has run, so the
 * checks after it see the finished save. The last test keeps the callback instead, to call it once
 * its button is deleted.
 */
#include "processor/QRVSubPresetTestFixture.h"

#include "services/analytics/QRVAnalyticsManager.h"
#include "support/QRVScopedFileSizeLimit.h"
#include "ui/widgets/topbar/QRVTopBarSaveButton.h"

namespace QRVTopBarSaveButtonTest
{
namespace
{

// The save button end to end: a press, the dialog answered on the message loop, the checks of the
// chosen place and name, and the file, name, message and session event of a save.

namespace
{
    class TopBarSaveButton : public QRVSubPresetFixture
    {
    protected:
        TopBarSaveButton()
        {
            // The button finds what to save by this node and where to start by the group, so both
            // are set before any press.
            mButton.mNodeID = effectNodeID;
            mButton.mSubPresetGroupName = group;
            mButton.setSaveDialog ([this] (const juce::File& startFolder, QRVTopBarSaveButton::ChosenCallback onChosen)
            {
                mStartFolder = startFolder;
                // The answer and the callback are copied into the posted message, so the callback
                // runs after the press has returned, as with a dialog that does not block.
                juce::MessageManager::callAsync ([this, onChosen, answer = mAnswer]
                {
                    // The flag is set only after the callback returns, so the wait in saveAs
                    // cannot end while the callback is still running.
                    onChosen (answer);
                    mAnswered = true;
                });
            });
        }

        /** Presses the button and answers its dialog with the file. */
        void saveAs (const juce::File& answer)
        {
            mAnswer = answer;
            // Reset before the press: in a test that saves several times, the true left by the
            // save before would end the wait at once.
            mAnswered = false;
            press (mButton);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mAnswered; }));
        }

        static juce::File root() { return QRVFolderManager::getSubPresetsRootFolder(); }
        static juce::File user() { return QRVFolderManager::getUserSubPresetsFolder (group); }

        QRVTopBarSaveButton mButton { &mProcessor };
        juce::File mAnswer, mStartFolder;
        bool mAnswered = false;
    };
}

TEST_F (TopBarSaveButton, SavingBrightInTheUserFolderWritesItNamesTheNodeAndAnnouncesIt)
{
    auto* analytics = dynamic_cast<QRVAnalyticsManager*> (mProcessor.getAnalyticsManagerInterface());
    ASSERT_NE (analytics, nullptr);
    analytics->startSessionFunnel();
    // The marker is in the live state only, so finding it in the file shows that the current state
    // was written.
    nodeState().setProperty (markerProperty, "bright state", nullptr);

    saveAs (user().getChildFile ("Bright.xml"));

    EXPECT_EQ (mStartFolder, user());
    const auto file = user().getChildFile ("Bright.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto saved = juce::ValueTree::fromXml (file.loadFileAsString());
    EXPECT_EQ (saved.getType().toString(), "QRVTiravoNode");
    EXPECT_EQ (saved.getChildWithName ("Meta")["PRODUCT_ID"].toString(), "tiravo");
    // The new name must be in the saved state as well as on the node, which is checked further
    // down.
    EXPECT_EQ (saved.getChildWithName ("Node_Properties")["SubPresetName"].toString(), "Bright");
    EXPECT_EQ (saved.getChildWithName ("Node_Properties")[markerProperty].toString(), "bright state");

    EXPECT_EQ (subPresetName(), "Bright");
    // Joining the list checks content and count together: a second message would add a comma and
    // its own text.
    EXPECT_EQ (mMessages.joinIntoString (","), "SUB_PRESET_SAVED(Tiravo)");
    // The failed write below expects 0 after the same session start, so a value above 0 comes from
    // the save.
    EXPECT_GT (analytics->getLastActivityTime(), 0);
    EXPECT_TRUE (issueMessages().isEmpty());
}

TEST_F (TopBarSaveButton, ANameTypedWithoutTheExtensionGetsIt)
{
    saveAs (user().getChildFile ("Bright"));

    EXPECT_TRUE (user().getChildFile ("Bright.xml").existsAsFile());
    EXPECT_FALSE (user().getChildFile ("Bright").exists());
    EXPECT_EQ (subPresetName(), "Bright");
}

TEST_F (TopBarSaveButton, ACancelledDialogDoesNothing)
{
    const auto stateBefore = nodeStateText();
    // A default File has an empty path and stands for a dialog closed without a choice.
    saveAs (juce::File());

    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_TRUE (issueMessages().isEmpty());
    EXPECT_EQ (user().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (TopBarSaveButton, ARefusedSaveShowsTheFirstFailingCheckAndChangesNothing)
{
    struct Case { juce::String chosen; juce::String message, subMessage; };
    // Paths are relative to the root. The first is a folder too deep, the second a folder too
    // shallow, and the third has the right depth but lies outside. "Deeper/What?.xml" fails on
    // both place and name and expects the location message, which fixes the order of the checks.
    // The last two expect just the forbidden characters that were typed, so "What?*" gives "?*".
    const Case cases[] {
        { "Tiravo/User/Deeper/Bright.xml", "Invalid preset location", "Please select a valid location such as the \"User\" folder." },
        { "Tiravo/Bright.xml", "Invalid preset location", "Please select a valid location such as the \"User\" folder." },
        { "../../Elsewhere/User/Bright.xml", "Invalid preset location", "Please select a valid location such as the \"User\" folder." },
        { "Tiravo/User/Deeper/What?.xml", "Invalid preset location", "Please select a valid location such as the \"User\" folder." },
        { "Tiravo/User/ .xml", "Empty preset name", "Enter a name for your preset, and try again." },
        { "Tiravo/User/  ", "Empty preset name", "Enter a name for your preset, and try again." },
        { "Tiravo/User/What?*.xml", "Incompatible preset name", "Preset names cannot contain \"?*\"" },
        { "Tiravo/User/a<b>c|d.xml", "Incompatible preset name", "Preset names cannot contain \"<>|\"" },
    };

    actions().setSubPresetName (effectNodeID, "Before");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        const auto chosen = root().getChildFile (c.chosen);
        // The folder has to exist, or a refusal could come from the missing folder instead of the
        // check under test.
        chosen.getParentDirectory().createDirectory();
        // The popup closes each one: an equal notification still queued would be dropped as a duplicate.
        for (const auto& issue : mProcessor.getActionableIssueManager()->getAllIssues())
            mProcessor.getActionableIssueManager()->popActionableIssue (issue);

        saveAs (chosen);

        // An assertion rather than an expectation, as the lines below read the last issue.
        ASSERT_EQ (issueMessages().size(), 1) << "exactly one notification";
        EXPECT_EQ (lastIssue()->getMessageToUser(), c.message);
        EXPECT_EQ (lastIssue()->getSubMessageToUser(), c.subMessage);
        EXPECT_TRUE (lastIssue()->getPromptToUser().isEmpty());
        // Folders are left out of the count: for "Tiravo/Bright.xml" the parent already holds the
        // User folder made by the first case.
        EXPECT_EQ (chosen.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 0);
        EXPECT_EQ (subPresetName(), "Before");
        EXPECT_TRUE (mMessages.isEmpty());
    }
}

TEST_F (TopBarSaveButton, AnyFolderOneLevelBelowAGroupPassesTheLocationCheck)
{
    // Neither the folder has to be "User" nor the group the button's own: two folders between root
    // and file are enough.
    for (const auto* chosen : { "Tiravo/Factory/Bright.xml", "Other/User/Bright.xml" })
    {
        const auto file = root().getChildFile (chosen);
        file.getParentDirectory().createDirectory();
        saveAs (file);
        EXPECT_TRUE (file.existsAsFile()) << chosen;
    }
    EXPECT_TRUE (issueMessages().isEmpty());
    EXPECT_EQ (mMessages.size(), 2);
}

TEST_F (TopBarSaveButton, AFolderWithoutAccessRaisesThePermissionsIssueInstead)
{
    // A folder at the right depth that does not exist: the access check refuses it.
    const auto missing = groupFolder().getChildFile ("Missing");
    saveAs (missing.getChildFile ("Bright.xml"));

    EXPECT_EQ (issueMessages().joinIntoString (","), "Incorrect file permissions");
    // The text names the folder that needs access, not the chosen file.
    EXPECT_EQ (lastIssue()->getSubMessageToUser(), "Please create or add write access permissions to:\n" + missing.getFullPathName());
    EXPECT_FALSE (missing.exists());
    EXPECT_TRUE (mMessages.isEmpty());
}

TEST_F (TopBarSaveButton, SavingOverAnExistingFileReplacesItWhole)
{
    // The old text is over 30,000 characters long (5000 times six), so a write that did not cut
    // off the rest could leave "stale" behind.
    const auto file = writeText ("User/Bright.xml", "<Old>" + juce::String::repeatedString ("stale ", 5000) + "</Old>");

    saveAs (file);

    EXPECT_FALSE (file.loadFileAsString().contains ("stale"));
    EXPECT_EQ (juce::ValueTree::fromXml (file.loadFileAsString()).getType().toString(), "QRVTiravoNode");
    EXPECT_EQ (user().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left";
}

TEST_F (TopBarSaveButton, AFailedWriteIsReportedAndKeepsTheOldFileAndName)
{
    auto* analytics = dynamic_cast<QRVAnalyticsManager*> (mProcessor.getAnalyticsManagerInterface());
    analytics->startSessionFunnel();
    actions().setSubPresetName (effectNodeID, "Before");

    // The disk is full: the write cannot happen.
    const auto file = writeText ("User/Bright.xml", "<Old/>");
    {
        // The old file is written before this limit starts, and the limit ends with the block, so
        // only the save meets the full disk.
        const QRVScopedFileSizeLimit fullDisk (0);
        saveAs (file);
    }

    EXPECT_EQ (file.loadFileAsString(), "<Old/>");
    EXPECT_EQ (subPresetName(), "Before");
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_EQ (analytics->getLastActivityTime(), 0);
    EXPECT_EQ (issueMessages().joinIntoString (","), "Preset could not be saved");

    // A button for a node that does not exist has nothing to save.
    mButton.mNodeID = 42;
    // The limit is gone by now, so a missing file is due to the unknown node.
    saveAs (user().getChildFile ("Nobody.xml"));
    EXPECT_FALSE (user().getChildFile ("Nobody.xml").exists());
    EXPECT_TRUE (mMessages.isEmpty());
}

TEST_F (TopBarSaveButton, TheDialogAnswerAfterTheButtonIsGoneIsDropped)
{
    // Held by pointer so that the test can delete it while its dialog is still open.
    auto button = std::make_unique<QRVTopBarSaveButton> (&mProcessor);
    button->mNodeID = effectNodeID;
    button->mSubPresetGroupName = group;
    QRVTopBarSaveButton::ChosenCallback pending;
    button->setSaveDialog ([&pending] (const juce::File&, QRVTopBarSaveButton::ChosenCallback onChosen) { pending = onChosen; });

    press (*button);
    // Without a callback the press opened no dialog, and the call below would have nothing to run.
    ASSERT_NE (pending, nullptr);
    button.reset();
    pending (user().getChildFile ("Late.xml"));

    EXPECT_FALSE (user().getChildFile ("Late.xml").exists());
    EXPECT_TRUE (mMessages.isEmpty());
}

} // namespace
} // namespace QRVTopBarSaveButtonTest
