#include "support/QRVForkCount.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// The first view or editor of a process makes JUCE's desktop, which asks whether the GTK theme is
// dark: where no XSETTINGS manager names the theme (a bare window manager, Xvfb), it asks
// gsettings. A plug-in does that in its host's process, which must not be forked: a fork makes
// every page the host writes next fault (its audio threads' too), and a child that allocates before
// its exec never returns where another thread held the allocator's lock at the fork. Here gsettings
// answers from a settings file of the test's own.

namespace QRVDesktopThemeTest
{
namespace
{

/** Whether an XSETTINGS manager runs on the display's first screen (a desktop session): the desktop
    then takes the theme from it and asks no program. */
bool displayHasSettingsManager()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto selection = XInternAtom (display, ("_XSETTINGS_S" + std::to_string (DefaultScreen (display))).c_str(), False);
    const bool owned = XGetSelectionOwner (display, selection) != None;
    XCloseDisplay (display);
    return owned;
}

/** In a fresh process: 0 where the desktop read gsettings' dark theme, the process never forked
    and no child of it is left behind; else says on stderr what went wrong and returns 1. */
int readTheThemeInAFreshProcess()
{
    const bool dark = juce::Desktop::getInstance().isDarkModeActive();
    const int forksMade = qrvForksMade();

    const bool childLeft = qrvHasChildLeft();

    if (forksMade != 0)
        fprintf (stderr, "the process forked %d times\n", forksMade);
    if (! dark)
        fprintf (stderr, "the desktop did not read gsettings' dark theme\n");
    if (childLeft)
        fprintf (stderr, "a child of the process is left, running or a zombie\n");

    return forksMade == 0 && dark && ! childLeft ? 0 : 1;
}

TEST (QRVDesktopTheme, TheFirstDesktopOfAProcessReadsTheThemeFromGsettingsWithoutForkingIt)
{
    if (! juce::File ("/usr/bin/gsettings").existsAsFile())
        GTEST_SKIP() << "gsettings is not installed";
    if (displayHasSettingsManager())
        GTEST_SKIP() << "the display's XSETTINGS manager names the theme";

    // gsettings reads this file rather than the user's settings.
    const QRVTemporaryDataHome home;
    const auto settings = home.getRoot().getChildFile ("config/glib-2.0/settings/keyfile");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("[org/gnome/desktop/interface]\ngtk-theme='Adwaita-dark'\n"));
    const QRVScopedEnvironmentVariable backend ("GSETTINGS_BACKEND", "keyfile");
    const QRVScopedEnvironmentVariable configHome ("XDG_CONFIG_HOME", home.getRoot().getChildFile ("config").getFullPathName());

    // A process of its own (this program started again for this test alone), which makes its
    // desktop once, with these settings, and has no other reason to fork.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (readTheThemeInAFreshProcess()), ::testing::ExitedWithCode (0), "");
}

} // namespace
} // namespace QRVDesktopThemeTest
