#include "host/QRVHostedEditorPicture.h"
#include "host/QRVXServerInput.h"

#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// The built LV2 in jalv.gtk3, which embeds the editor through suil's GTK3 wrapper (XEmbed), on
// JACK's dummy driver: the pointer, moved through the X server, hovers a preset-bar button until
// its tooltip shows, then leaves the window. The editor must come back to the picture it had
// before the hover: no hover look and no tooltip left behind. And jalv asked to quit while the
// editor paints ends by itself, neither hanging nor crashing. Keys typed at the embedded editor
// reach it: the undo chords, and a frequency typed into a field, with the pointer over the
// editor or over jalv's own window.

namespace QRVJalvHoverHostTest
{
namespace
{

/** The preset bar's save button in the 746 x 431 main view; it has a hover look and a tooltip. */
const juce::Point<int> saveButton { 492 + 12, 2 + 12 };
const juce::Point<int> editorSize { 746, 431 };
/** Rows of the graph below the preset bar, where the hover changes nothing and the button's
    tooltip, when it shows, lies. */
const juce::Rectangle<int> belowPresetBar { 0, 30, 746, 70 };

/** A program that runs for the test and is ended when the test ends: asked to stop (SIGTERM) and
    waited for, so that JACK's server and its client leave their shared memory and locks in order
    (a server or client killed outright can leave a lock held that hangs the next server's start). */
class Program
{
public:
    explicit Program (const juce::StringArray& arguments)
    {
        std::vector<std::string> strings;
        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& string : strings)
            argv.push_back (string.data());
        argv.push_back (nullptr);

        // What the programs say is not wanted: their output goes nowhere.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp (&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Program()
    {
        if (! isRunning())
            return;
        ::kill (mPid, SIGTERM);
        if (! _waitForExit (qrvHangGuardMs))
        {
            ::kill (mPid, SIGKILL);
            _waitForExit (-1);
        }
    }

    bool isRunning()
    {
        return mPid > 0 && ! mExited && ! _waitForExit (0);
    }

    /** Asks the program to stop (SIGTERM) and waits for it up to the hang guard; true when it
        ended by itself with exit code 0 (not by a signal, a crash's among them). */
    bool stopsCleanly()
    {
        if (! isRunning())
            return mExited && WIFEXITED (mStatus) && WEXITSTATUS (mStatus) == 0;
        ::kill (mPid, SIGTERM);
        if (! _waitForExit (qrvHangGuardMs))
            return false;
        return WIFEXITED (mStatus) && WEXITSTATUS (mStatus) == 0;
    }

private:
    /** Reaps the program once it has ended; waits up to `timeoutMs` (no limit when negative). */
    bool _waitForExit (int timeoutMs)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (! mExited)
        {
            if (waitpid (mPid, &mStatus, timeoutMs < 0 ? 0 : WNOHANG) == mPid)
                mExited = true;
            else if (timeoutMs >= 0 && (int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
                break;
            else if (timeoutMs > 0)
                juce::Thread::sleep (10);
        }
        return mExited;
    }

    pid_t mPid = -1;
    bool mExited = false;
    int mStatus = 0;
};

bool isProgramInstalled (const char* name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File (folder).getChildFile (name).existsAsFile())
            return true;
    return false;
}

/** jackd on its dummy driver and jalv.gtk3 on it, with the built LV2's editor embedded and
    found on the screen; skipped where the display, XTest, jackd or jalv.gtk3 are missing. */
class JalvEmbedding : public ::testing::Test
{
protected:
    void SetUp() override
    {
       #if defined (__SANITIZE_ADDRESS__)
        // The plug-in built with AddressSanitizer needs its runtime preloaded into jalv.gtk3, and
        // jalv.gtk3 with that runtime preloaded hangs in GTK's start-up (in glibc's message-catalogue
        // lock, inside gtk_init), before it loads any plug-in.
        GTEST_SKIP() << "jalv.gtk3 cannot start with the AddressSanitizer runtime preloaded";
       #endif

        juce::String whyNot;
        x = QRVXServerInput::get (whyNot);
        if (x == nullptr)
            GTEST_SKIP() << whyNot;
        if (! isProgramInstalled ("jalv.gtk3") || ! isProgramInstalled ("jackd"))
            GTEST_SKIP() << "jalv.gtk3 and jackd are installed by scripts/ensure-packages.sh";

        // JACK keeps a handful of server slots in shared memory, and a server ended by force leaves
        // its slot behind; one name per build tree lets the next run reclaim its own slot.
        const auto serverName = "tiravo-hover-" + juce::String::toHexString (juce::String (TIRAVO_LV2_BUNDLE).hashCode());
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("LV2_PATH", juce::File (TIRAVO_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);

        jack = std::make_unique<Program> (juce::StringArray { "jackd", "--no-realtime", "--name", serverName, "-d", "dummy", "-r", "48000", "-p", "512" });
        ASSERT_TRUE (jack->isRunning());
        {
            // jalv needs the server up: JACK's own client waits until it takes connections.
            juce::ChildProcess serverUp;
            setenv ("JACK_NO_START_SERVER", "1", 1);
            ASSERT_TRUE (serverUp.start (juce::StringArray { "jack_wait", "--server", serverName, "--wait",
                                                             "--timeout", juce::String (qrvHangGuardMs / 1000) }, 0));
            ASSERT_TRUE (serverUp.waitForProcessToFinish (qrvHangGuardMs + 5000));
            ASSERT_EQ (serverUp.getExitCode(), 0u) << "the JACK server never took connections";
            ASSERT_TRUE (jack->isRunning());
        }

        jalv = std::make_unique<Program> (juce::StringArray { "jalv.gtk3", TIRAVO_LV2_URI });
        qrvRunMessageLoopUntil ([&]
        {
            editor = x->findWindowSized (x->findWindowNamed ("Tiravo"), editorSize);
            return editor != 0 || ! jalv->isRunning();
        }, qrvHangGuardMs);
        ASSERT_NE (editor, 0ul) << "jalv.gtk3 shows no 746 x 431 editor";
    }

    void TearDown() override
    {
        // jalv goes before the server it plays on.
        jalv.reset();
        jack.reset();
    }

    QRVXServerInput* x = nullptr;
    const QRVTemporaryDataHome dataHome;
    std::unique_ptr<Program> jack, jalv;
    unsigned long editor = 0;
};

using JalvHover = JalvEmbedding;
using JalvQuit = JalvEmbedding;

TEST_F (JalvHover, TheHoverLookAndTheTooltipEndWhenThePointerLeavesTheEmbeddedEditor)
{
    const auto bounds = x->getScreenBounds (editor);
    const auto away = bounds.getBottomRight() + juce::Point<int> (60, 60);
    const auto button = bounds.getPosition() + saveButton;

    // The editor at rest, with the pointer away: the picture once the plug-in has painted its
    // editor and the picture holds still.
    x->moveTo (away);
    juce::Image atRest;
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
    {
        const auto previous = atRest;
        qrvRunMessageLoopFor (200);
        atRest = x->grab (bounds);
        return QRVHostedEditorPicture::showsPresetBarSeparators (atRest) && previous.isValid()
            && QRVViewTestSupport::identical (previous, atRest);
    }, qrvHangGuardMs)) << "jalv.gtk3's editor never showed the product's editor at rest";

    // Ten rounds: the fault showed in some fresh instances only, and a pointer event that stayed
    // in the plug-in's queue of X events, unhandled, in about one round in fifteen.
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        // The plug-in handles the pointer on its own message thread, in its own time: the
        // pictures are taken again until the button's tooltip shows below the bar (its hover
        // look comes first), and after the leave until the picture is back at rest.
        x->moveTo (button + juce::Point<int> (-30, 40));
        x->moveTo (button);
        juce::Image hovered;
        qrvRunMessageLoopUntil ([&]
        {
            hovered = x->grab (bounds);
            return QRVViewTestSupport::largestDifference (hovered.getClippedImage (belowPresetBar),
                                                          atRest.getClippedImage (belowPresetBar)) > 40;
        }, qrvHangGuardMs);
        EXPECT_GT (QRVViewTestSupport::largestDifference (hovered, atRest), 40) << "the hover look or the tooltip shows";

        // Out in one jump, as a quick hand does.
        x->moveTo (away);
        juce::Image left;
        qrvRunMessageLoopUntil ([&]
        {
            left = x->grab (bounds);
            return QRVViewTestSupport::largestDifference (left, atRest) <= 8;
        }, qrvHangGuardMs);
        if (round == 0)
        {
            QRVScreenshots::save (hovered, "Jalv_Hovered");
            QRVScreenshots::save (left, "Jalv_Left");
        }
        EXPECT_LE (QRVViewTestSupport::largestDifference (left, atRest), 8) << "nothing of the hover stays";
    }
}

TEST_F (JalvQuit, JalvEndsCleanlyWhileTheEmbeddedEditorPaints)
{
    // The pointer sweeps over the graph and the preset bar, so that the editor paints its hover
    // looks (and the audio runs) while jalv is asked to quit: jalv frees the UI and the instance
    // on its way out and must end by itself, neither hanging nor crashing.
    const auto bounds = x->getScreenBounds (editor);
    for (int sweep = 0; sweep < 3; ++sweep)
        for (int step = 0; step <= 10; ++step)
            x->moveTo (bounds.getPosition() + juce::Point<int> (40 + step * 60, sweep == 1 ? 14 : 120 + step * 20));
    EXPECT_TRUE (jalv->stopsCleanly()) << "jalv.gtk3 hung or crashed when asked to quit";
}

using JalvKeys = JalvEmbedding;

/** The graph in the main view, and the control bar's frequency of the selected filter. */
const juce::Rectangle<int> graphArea { 11, 36, 724, 238 };
const juce::Point<int> freqReadout { 275, 286 };

/** Whether a picture of the editor shows a filter's point (its red ring, in its rest or hover
    look) at that place of the main view. */
bool showsFilterPointAt (const juce::Image& editorImage, juce::Point<int> mainViewPoint)
{
    for (const auto offset : { juce::Point<int> { 5, 0 }, { -6, 0 }, { 0, 5 }, { 0, -6 } })
        if (QRVViewTestSupport::channelDistance (editorImage.getPixelAt (mainViewPoint.x + offset.x, mainViewPoint.y + offset.y),
                                                 QRVInterfaceDefines::Colors::RED_100) > 60)
            return false;
    return true;
}

/** The place on the graph's 10 Hz .. 22 kHz log axis of a frequency, at a row of the main view. */
juce::Point<int> graphPointAt (double frequency, int y)
{
    const auto x = std::log (1.0 + (frequency - 10.0) * 999.0 / (22000.0 - 10.0)) / std::log (1000.0);
    return { graphArea.getX() + juce::roundToInt (x * graphArea.getWidth()), y };
}

TEST_F (JalvKeys, ChordsAndTypedValuesReachTheEmbeddedEditor)
{
    // jalv's window holds the keyboard, as a window manager gives it: X hands the editor the keys
    // while the pointer lies over it, and suil hands it those that reach jalv's window.
    const auto bounds = x->getScreenBounds (editor);
    const auto hostWindow = x->findWindowNamed ("Tiravo");
    x->focus (hostWindow);

    const juce::Point<int> spot { 300, 150 };
    const auto showsPointAt = [&] (juce::Point<int> at, bool shown)
    {
        return qrvRunMessageLoopUntil ([&] { return showsFilterPointAt (x->grab (bounds), at) == shown; }, 3000);
    };

    x->doubleClick (bounds.getPosition() + spot);
    ASSERT_TRUE (showsPointAt (spot, true)) << "the double click made no filter";
    x->pressKeys ({ "Control_L", "z" });
    EXPECT_TRUE (showsPointAt (spot, false)) << "Ctrl+Z did not take the filter back";
    x->pressKeys ({ "Control_L", "Shift_L", "z" });
    ASSERT_TRUE (showsPointAt (spot, true)) << "Ctrl+Shift+Z did not bring the filter back";

    // A frequency typed into the control bar's field with the pointer over the editor, then one
    // with the pointer over jalv's menu bar.
    struct Typed
    {
        const char* text;
        double frequency;
        bool pointerAway;
    };
    for (const auto& typed : { Typed { "1000", 1000.0, false }, Typed { "500", 500.0, true } })
    {
        SCOPED_TRACE (typed.text);
        x->click (bounds.getPosition() + freqReadout);
        qrvRunMessageLoopFor (300);
        if (typed.pointerAway)
            x->moveTo (x->getScreenBounds (hostWindow).getPosition() + juce::Point<int> (300, 5));
        x->typeText (typed.text);
        x->pressKeys ({ "Return" });
        EXPECT_TRUE (showsPointAt (graphPointAt (typed.frequency, spot.y), true)) << "the typed frequency did not move the filter";
    }
    QRVScreenshots::save (x->grab (bounds), "Jalv_TypedFrequency");
}

TEST_F (JalvKeys, JalvsOwnKeysReachItOnceThePointerLeavesTheClickedEditor)
{
    // A double click on the editor's graph makes a filter (so the editor has handled it), then
    // the pointer goes over jalv's menu bar: Ctrl+Q, jalv's own key, ends it.
    const auto bounds = x->getScreenBounds (editor);
    const auto hostWindow = x->findWindowNamed ("Tiravo");
    x->focus (hostWindow);
    const juce::Point<int> spot { 300, 150 };
    x->doubleClick (bounds.getPosition() + spot);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return showsFilterPointAt (x->grab (bounds), spot); }, qrvHangGuardMs))
        << "the double click made no filter";

    x->moveTo (x->getScreenBounds (hostWindow).getPosition() + juce::Point<int> (300, 5));
    x->pressKeys ({ "Control_L", "q" });
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return ! jalv->isRunning(); }, 5000)) << "jalv did not hear its Ctrl+Q";
}

} // namespace
} // namespace QRVJalvHoverHostTest
