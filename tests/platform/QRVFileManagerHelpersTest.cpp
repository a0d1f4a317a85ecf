#include "platform/QRVFileManagerHelpers.h"
#include "platform/QRVProcessLaunchHelpers.h"
#include "support/QRVTestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace QRVFileManagerHelpersTest
{
namespace
{

namespace
{
    /** PATH names only a temporary folder of stand-in launchers while the object lives. */
    class StandInLaunchers
    {
    public:
        StandInLaunchers()
            : mOldPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
        {
            mFolder.createDirectory();
            setenv ("PATH", mFolder.getFullPathName().toRawUTF8(), 1);
        }

        ~StandInLaunchers() { setenv ("PATH", mOldPath.c_str(), 1); }

        /** A script that writes its arguments, one a line, to "<name>.args" and exits so. */
        void add (const juce::String& name, int exitStatus, int sleepSeconds = 0)
        {
            const auto script = mFolder.getChildFile (name);
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argumentsOf (name).getFullPathName() + "\"\n"
                                    + (sleepSeconds > 0 ? "sleep " + juce::String (sleepSeconds) + "\n" : juce::String())
                                    + "exit " + juce::String (exitStatus) + "\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
        }

        juce::File argumentsOf (const juce::String& name) const { return mFolder.getChildFile (name + ".args"); }

    private:
        QRVTemporaryDataHome mHome;
        const juce::File mFolder { mHome.getRoot().getChildFile ("bin") };
        const std::string mOldPath;
    };
}

TEST (QRVProcessLaunchHelpers, ReportsTheLaunchersOutcomeAndNeverUsesAShell)
{
    StandInLaunchers launchers;
    launchers.add ("works", 0);
    launchers.add ("fails", 3);
    launchers.add ("lingers", 0, 5);

    // Shell syntax in an argument arrives as one plain argument.
    EXPECT_TRUE (QRVProcessLaunchHelpers::launchAndConfirm ({ "works", "a b", "$(touch x); `y`", "'q'" }, 3000));
    EXPECT_EQ (launchers.argumentsOf ("works").loadFileAsString(), "a b\n$(touch x); `y`\n'q'\n");

    EXPECT_FALSE (QRVProcessLaunchHelpers::launchAndConfirm ({ "fails" }, 3000));
    EXPECT_FALSE (QRVProcessLaunchHelpers::launchAndConfirm ({ "not-installed-anywhere" }, 3000));
    EXPECT_FALSE (QRVProcessLaunchHelpers::launchAndConfirm ({}, 3000));

    // Still running when the wait ends: it started, which is all a launcher can tell.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE (QRVProcessLaunchHelpers::launchAndConfirm ({ "lingers" }, 200));
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
}

TEST (QRVFileManagerHelpers, ShowsTheFileOverDBusElseOpensItsFolder)
{
    StandInLaunchers launchers;
    QRVTemporaryDataHome home;
    const auto file = home.getRoot().getChildFile ("odd, name #1 'x'.pkg");
    ASSERT_TRUE (file.create());
    const auto path = file.getFullPathName().toStdString();

    // No D-Bus launcher: the folder is opened.
    launchers.add ("xdg-open", 0);
    EXPECT_TRUE (QRVFileManagerHelpers::revealInFileManager (path));
    EXPECT_EQ (launchers.argumentsOf ("xdg-open").loadFileAsString(), home.getRoot().getFullPathName() + "\n");

    // D-Bus answers: the file itself is shown, its name percent-encoded (a comma would split it).
    launchers.add ("dbus-send", 0);
    launchers.argumentsOf ("xdg-open").deleteFile();
    EXPECT_TRUE (QRVFileManagerHelpers::revealInFileManager (path));
    const auto dbusArguments = juce::StringArray::fromLines (launchers.argumentsOf ("dbus-send").loadFileAsString().trimEnd());
    EXPECT_EQ (dbusArguments[dbusArguments.size() - 2],
               "array:string:file://" + home.getRoot().getFullPathName() + "/odd%2C%20name%20%231%20%27x%27.pkg");
    EXPECT_FALSE (launchers.argumentsOf ("xdg-open").exists());

    // Neither works, or nothing to show.
    launchers.add ("dbus-send", 1);
    launchers.add ("xdg-open", 4);
    EXPECT_FALSE (QRVFileManagerHelpers::revealInFileManager (path));
    launchers.add ("xdg-open", 0);
    EXPECT_FALSE (QRVFileManagerHelpers::revealInFileManager (path + ".missing"));
    EXPECT_FALSE (QRVFileManagerHelpers::revealInFileManager ("relative/path"));
}

} // namespace
} // namespace QRVFileManagerHelpersTest
