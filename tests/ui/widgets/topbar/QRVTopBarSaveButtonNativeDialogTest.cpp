#include "processor/QRVSubPresetTestFixture.h"

#include "support/QRVForkCount.h"
#include "ui/widgets/topbar/QRVTopBarSaveButton.h"

#include <memory>

namespace QRVTopBarSaveButtonNativeDialogTest
{
namespace
{

// The save button's own dialog, the desktop's (JUCE runs zenity or kdialog on Linux), opened in
// the host's process: here a stand-in zenity or kdialog, first on PATH, writes what it was given
// and answers as the test tells it. The dialog is spawned, never forked from the host, and reaped however it
// ends; it opens in the user folder by an absolute path rather than by moving the host's working
// directory, and gets its parent window in its own environment, not in the host's.

namespace
{
    /** A folder with a stand-in dialog program, first on PATH from before the instance starts (its
        jobs read the environment) until after its jobs have ended; kdialog in a KDE session. */
    class StandInDialog
    {
    protected:
        explicit StandInDialog (const juce::String& program)
            : mProgram (program), mKdeSession ("KDE_FULL_SESSION", program == "kdialog" ? "true" : "false")
        {
            EXPECT_TRUE (mFolder.createDirectory());
            const auto script = "#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > '" + given().getFullPathName() + "'\n"
                                "printf '%s' \"$TIRAVO_NOT_ASCII\" > '" + notAsciiGiven().getFullPathName() + "'\n"
                                "printf '%s' \"${WINDOWID-unset}\" > '" + windowIdGiven().getFullPathName() + "'\n"
                                "test -f '" + answer().getFullPathName() + "' || exit 1\n"
                                "test -s '" + answer().getFullPathName() + "' || exec sleep 600\n"
                                "cat '" + answer().getFullPathName() + "'\n";
            EXPECT_TRUE (mFolder.getChildFile (mProgram).replaceWithText (script, false, false, "\n"));
            EXPECT_TRUE (mFolder.getChildFile (mProgram).setExecutePermission (true));
        }

        /** What the dialog prints and exits 0 with; without this file it exits 1 (cancelled), and
            with it empty it stays open. */
        juce::File answer() const { return mFolder.getChildFile ("answer"); }
        juce::File given() const { return mFolder.getChildFile ("dialog.args"); }
        juce::File windowIdGiven() const { return mFolder.getChildFile ("dialog.windowid"); }
        juce::File notAsciiGiven() const { return mFolder.getChildFile ("dialog.notascii"); }

        /** A variable of the environment beyond ASCII, which the dialog gets as it stands. */
        inline static const juce::String notAscii { juce::CharPointer_UTF8 ("Jos\xc3\xa9 \xe2\x99\xab") };

        ~StandInDialog() { mFolder.deleteRecursively(); }

    private:
        const juce::String mProgram;
        const QRVScopedEnvironmentVariable mKdeSession;
        const juce::File mFolder { juce::File::createTempFile ("") };
        const QRVScopedEnvironmentVariable mPath { "PATH", mFolder.getFullPathName() + ":/usr/bin:/bin" };
        const QRVScopedEnvironmentVariable mNotAscii { "TIRAVO_NOT_ASCII", notAscii };
    };

    class NativeDialogFixture : private StandInDialog, public QRVSubPresetFixture
    {
    protected:
        explicit NativeDialogFixture (const juce::String& program)
            : StandInDialog (program)
        {
            mButton->mNodeID = effectNodeID;
            mButton->mSubPresetGroupName = group;
            mWindow.setContentNonOwned (mButton.get(), false);
            mButton->setSize (80, 24);
            mWindow.setSize (200, 100);
        }

        /** Presses the button, which opens the dialog, and waits until the dialog was started. */
        void pressAndWaitForTheDialog()
        {
            press (*mButton);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return windowIdGiven().existsAsFile(); }, qrvHangGuardMs)) << "the dialog was not started";
        }

        /** Shows the button's window and waits until it is the active one, the dialog's parent. */
        void showTheWindow()
        {
            mWindow.setVisible (true);
            mWindow.toFront (true);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return juce::TopLevelWindow::getActiveTopLevelWindow() == &mWindow; }, qrvHangGuardMs));
        }

        /** Shows the button's window and presses the button; the dialog answers "Bright.xml" in the
            user folder, which the button saves under that name. */
        void saveBrightThroughTheDialog()
        {
            ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "the stand-in dialog was not found on PATH";
            ASSERT_TRUE (answer().replaceWithText (user().getChildFile ("Bright.xml").getFullPathName() + "\n"));
            ASSERT_NO_FATAL_FAILURE (showTheWindow());
            ASSERT_NO_FATAL_FAILURE (pressAndWaitForTheDialog());
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return user().getChildFile ("Bright.xml").existsAsFile(); }, qrvHangGuardMs));
            EXPECT_EQ (subPresetName(), "Bright");
        }

        /** What the process kept: its working directory and environment, no fork, no child. */
        void expectTheProcessAsItWas()
        {
            EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("WINDOWID", "unset"), mWindowIdBefore);
            EXPECT_EQ (notAsciiGiven().loadFileAsString(), notAscii) << "the rest of the environment reached the dialog changed";
            EXPECT_EQ (juce::File::getCurrentWorkingDirectory().getFullPathName(), mWorkingDirectory.getFullPathName());
            EXPECT_EQ (qrvForksMade(), mForksBefore) << "the process was forked";
            EXPECT_FALSE (qrvHasChildLeft()) << "a child of the process is left, running or a zombie";
        }

        juce::String windowHandle() const { return juce::String ((juce::pointer_sized_uint) mWindow.getWindowHandle()); }

        static juce::File user() { return QRVFolderManager::getUserSubPresetsFolder (group); }

        using StandInDialog::answer;
        using StandInDialog::given;
        using StandInDialog::windowIdGiven;
        using StandInDialog::notAsciiGiven;
        using StandInDialog::notAscii;

        std::unique_ptr<QRVTopBarSaveButton> mButton = std::make_unique<QRVTopBarSaveButton> (&mProcessor);
        juce::DocumentWindow mWindow { "Tiravo", juce::Colours::black, 0 };
        const juce::File mWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        const juce::String mWindowIdBefore = juce::SystemStats::getEnvironmentVariable ("WINDOWID", "unset");
        const int mForksBefore = qrvForksMade();
    };

    struct TopBarSaveButtonNativeDialog : NativeDialogFixture
    {
        TopBarSaveButtonNativeDialog() : NativeDialogFixture ("zenity") {}
    };

    struct TopBarSaveButtonKDialog : NativeDialogFixture
    {
        TopBarSaveButtonKDialog() : NativeDialogFixture ("kdialog") {}
    };
}

TEST_F (TopBarSaveButtonNativeDialog, SavesWhereZenityAnswersWithoutForkingOrChangingTheHostsProcess)
{
    ASSERT_NO_FATAL_FAILURE (saveBrightThroughTheDialog());
    EXPECT_EQ (mMessages.joinIntoString (","), "SUB_PRESET_SAVED(Tiravo)");
    EXPECT_EQ (given().loadFileAsString(),
               "--file-selection\n--confirm-overwrite\n--title=Save preset\n--save\n--file-filter=*.xml\n--filename=" + user().getFullPathName() + "/\n");

    // The active window, the dialog's parent, reaches zenity's environment alone.
    EXPECT_EQ (windowIdGiven().loadFileAsString(), windowHandle());
    expectTheProcessAsItWas();
}

TEST_F (TopBarSaveButtonKDialog, SavesWhereKDialogAnswersInAKdeSessionWithoutForkingOrChangingTheHostsProcess)
{
    ASSERT_NO_FATAL_FAILURE (saveBrightThroughTheDialog());
    EXPECT_EQ (given().loadFileAsString(),
               "--title=Save preset\n--attach\n" + windowHandle() + "\n--getsavefilename\n" + user().getFullPathName() + "\n(*.xml)\n");
    EXPECT_EQ (windowIdGiven().loadFileAsString(), mWindowIdBefore);
    expectTheProcessAsItWas();
}

TEST_F (TopBarSaveButtonNativeDialog, ACancelledDialogSavesNothingAndLeavesNoChild)
{
    pressAndWaitForTheDialog();

    // The chooser hands on the cancel as it reaps the dialog.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return ! qrvHasChildLeft(); }, qrvHangGuardMs)) << "the dialog's process was not reaped";
    EXPECT_FALSE (user().getChildFile ("Bright.xml").existsAsFile());
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_TRUE (issueMessages().isEmpty());
}

TEST_F (TopBarSaveButtonNativeDialog, ADialogStillOpenWhenItsButtonGoesIsEndedAndReaped)
{
    ASSERT_TRUE (answer().create());
    pressAndWaitForTheDialog();
    ASSERT_TRUE (qrvHasChildLeft());

    mWindow.clearContentComponent();
    mButton.reset();

    EXPECT_FALSE (qrvHasChildLeft()) << "the dialog's process is left, running or a zombie";
    EXPECT_TRUE (mMessages.isEmpty());
}

} // namespace
} // namespace QRVTopBarSaveButtonNativeDialogTest
