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
    corner stores a new scale); a run that is still going after the hang guard is ended. */
Outcome runHost (const juce::String& scenario, int hangGuardMs = qrvHangGuardMs)
{
    const QRVTemporaryDataHome dataHome;
    juce::ChildProcess host;
    const auto bundleFolder = juce::File (TIRAVO_LV2_BUNDLE).getFullPathName();
    Outcome outcome;
    if (! host.start (juce::StringArray { TIRAVO_LV2_UI_HOST, bundleFolder, scenario }))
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
