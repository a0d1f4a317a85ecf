#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// The built LV2 with its UI embedded in a plain host's window (tiravo_lv2_ui_host, a program of its
// own, fresh for each order), freed in every order and on every thread a host may use: the UI
// before its instance, the instance first on the UI's thread or on another thread that the UI's
// thread joins, the UI on a thread of its own, two instances freed on two threads at once; and the
// session saved and restored on a worker thread that the UI's thread joins; a second UI asked of an
// instance whose UI is open, after which a third still opens and paints; the editor's corner
// dragged larger; the UI opened and freed 30 times while an audio thread runs the instance. Idle and port events still come to a UI whose instance is gone. Nothing may hang
// or crash, the editor paints, and every size the UI asks the host for, the dragged one included,
// reaches the host on the thread that makes the UI's calls.

namespace QRVHostedEditorLv2UiOrdersTest
{
namespace
{

struct Outcome
{
    bool finished = false;
    juce::String output;
};

/** Runs the host program on the scenario, with a data home of its own (a drag of the editor's
    corner stores a new scale), on the tests' display or the one named; a run that is still going
    after the hang guard is ended. */
Outcome runHost (const juce::String& scenario, int hangGuardMs = qrvHangGuardMs, const juce::String& display = {})
{
    const QRVTemporaryDataHome dataHome;
    juce::ChildProcess host;
    const auto bundleFolder = juce::File (TIRAVO_LV2_BUNDLE).getFullPathName();
    Outcome outcome;
    juce::StringArray command { TIRAVO_LV2_UI_HOST, bundleFolder, scenario };
    if (display.isNotEmpty())
        command = juce::StringArray { "/usr/bin/env", "DISPLAY=" + display, TIRAVO_LV2_UI_HOST, bundleFolder, scenario };
    if (! host.start (command))
        return outcome;
    outcome.finished = host.waitForProcessToFinish (hangGuardMs);
    if (! outcome.finished)
        host.kill();
    outcome.output = host.readAllProcessOutput();
    return outcome;
}

// Editors opened one after another beside a second instance that is freed meanwhile, with the
// state saved on a worker thread and the instance playing: each one paints. The host hands the
// plug-in a window that the X server has made; one it had only sent left the editor's window
// unmade and the editor blank, a few sessions in a hundred.
TEST (HostedEditorLv2UiSessions, EveryEditorOpenedBesideAnotherInstancePaints)
{
    const auto outcome = runHost ("opened-beside-another-50", 4 * qrvHangGuardMs);
    ASSERT_TRUE (outcome.finished) << "the host hung:\n" << outcome.output;
    EXPECT_TRUE (outcome.output.trimEnd().endsWith ("ok")) << outcome.output;
}

/** An X server of the test's own, on the first free display, on which no program has made an atom
    yet: a bare X session before any window manager or toolkit has run on it. */
class BareXServer
{
public:
    BareXServer()
    {
        // Xvfb writes the display it took to the descriptor named, here its output.
        if (! mServer.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
                             juce::ChildProcess::wantStdOut))
            return;

        juce::String number;
        char c = 0;
        while (mServer.readProcessOutput (&c, 1) == 1 && c != '\n')
            number += c;
        if (number.containsOnly ("0123456789") && number.isNotEmpty())
            mDisplay = ":" + number;
    }

    ~BareXServer()
    {
        mServer.kill();
        mServer.waitForProcessToFinish (qrvHangGuardMs);
    }

    /** ":n", or empty where the server did not start. */
    const juce::String& getDisplay() const noexcept { return mDisplay; }

private:
    juce::ChildProcess mServer;
    juce::String mDisplay;
};

// The host keeps Xlib's own error handler, which ends it at the first X error. On an X server that
// no window manager has run on, the window manager's atoms that the editor's window names (its
// protocols, its minimised state) do not exist yet: asked for under None, they were refused, and
// the host ended as the editor opened.
TEST (HostedEditorLv2UiSessions, AnEditorOnABareXServerCausesNoXError)
{
    if (! juce::File ("/usr/bin/Xvfb").existsAsFile())
        GTEST_SKIP() << "Xvfb is not installed";

    const BareXServer server;
    ASSERT_TRUE (server.getDisplay().isNotEmpty()) << "Xvfb did not start";
    const auto outcome = runHost ("instance-first", qrvHangGuardMs, server.getDisplay());
    ASSERT_TRUE (outcome.finished) << "the host hung:\n" << outcome.output;
    EXPECT_TRUE (outcome.output.trimEnd().endsWith ("ok")) << outcome.output;
}

class HostedEditorLv2UiOrders : public ::testing::TestWithParam<const char*> {};

TEST_P (HostedEditorLv2UiOrders, NeitherHangsNorCrashesAndSizesReachTheHostOnItsUiThread)
{
    const auto outcome = runHost (GetParam());
    ASSERT_TRUE (outcome.finished) << "the host hung:\n" << outcome.output;
    if (outcome.output.startsWith ("skipped"))
        GTEST_SKIP() << outcome.output;
    // The program says "ok" last only when every step returned and every check held: a crash
    // (whose exit code the child process does not tell) leaves it out.
    EXPECT_TRUE (outcome.output.trimEnd().endsWith ("ok")) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P (Orders, HostedEditorLv2UiOrders,
                          ::testing::Values ("ui-first", "instance-freed-elsewhere", "instance-first",
                                             "ui-on-other-thread", "two-on-two-threads", "state-elsewhere",
                                             "two-uis-of-one-instance", "resized-by-user",
                                             "reopened-while-playing"),
                          [] (const auto& info)
                          {
                              return juce::String (info.param).removeCharacters ("-").toStdString();
                          });

} // namespace
} // namespace QRVHostedEditorLv2UiOrdersTest
