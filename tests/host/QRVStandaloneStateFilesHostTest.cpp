#include "host/QRVXServerInput.h"

#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace QRVStandaloneStateFilesHostTest
{
namespace
{

// The Standalone app's options menu saves the plug-in's state to a file and loads it back
// ("Save current state...", "Load a saved state..."), through JUCE's own file chooser (no zenity
// or kdialog here). The built app is worked as a user would, with real pointer and key events on
// the test display: the chosen path is pasted into the chooser's file name box. What the app
// holds is read back through its own save.

/** The app's address space may grow to this: its own is some 800 MB at start, so a read that
    never ends (a link to /dev/zero) fails the app, not the machine. Built with AddressSanitizer,
    the app reserves terabytes of shadow memory at start, so it gets no such bound there (it
    could not start under one); the app refuses that link before it reads. */
#if defined (__SANITIZE_ADDRESS__)
constexpr long addressSpaceKilobytes = 0;
#else
constexpr long addressSpaceKilobytes = 2560L * 1024;
#endif

/** The options button lies in the window's title bar, 8 pixels from its left and 6 from its top. */
const juce::Point<int> optionsButton { 38, 14 };

/** The menu's items, from the top of the menu's window (JUCE names it "menu"): the first item
    4 pixels down, the items 25 pixels apart, the first separator 10 high. */
enum class MenuItem
{
    saveState = 49,
    loadState = 74
};

/** The chooser's file name box, from its window's left and bottom edges. */
const juce::Point<int> fileNameBox { 120, 63 };

/** The built Standalone app, started in the present (temporary) home with its address space
    bounded and, where given, the size any of its files may reach (RLIMIT_FSIZE, its signal
    ignored, so that a write past it fails as on a full disk). Its standard error, where
    juce::Logger writes when no logger is set, goes to a file. */
class StandaloneApp
{
public:
    StandaloneApp (QRVXServerInput& x, const juce::File& errors, long maximumFileBytes = 0) : mX (x), mErrors (errors)
    {
        juce::String limits = addressSpaceKilobytes > 0 ? "ulimit -v " + juce::String (addressSpaceKilobytes) : juce::String (":");
        juce::String exec = "exec \"$0\"";
        if (maximumFileBytes > 0)
        {
            limits = "trap '' XFSZ && " + limits;
            exec = "exec prlimit --fsize=" + juce::String (maximumFileBytes) + " \"$0\"";
        }
        const juce::StringArray command { "/bin/sh", "-c", limits + " && " + exec + " 2>\"$1\"",
                                          TIRAVO_STANDALONE_APP, errors.getFullPathName() };
        mStarted = mProcess.start (command, 0) && waitForWindow ("Tiravo") && _waitForPainting ("Tiravo");
    }

    ~StandaloneApp()
    {
        mProcess.kill();
        qrvRunMessageLoopUntil ([&] { return mX.findWindowNamed ("Tiravo") == 0; }, qrvHangGuardMs);
    }

    bool started() const { return mStarted; }
    bool isRunning() { return mProcess.isRunning(); }
    /** How many lines of its standard error so far hold the text. */
    int countErrorLines (const juce::String& text) const
    {
        int count = 0;
        for (const auto& line : juce::StringArray::fromLines (mErrors.loadFileAsString()))
            count += line.contains (text) ? 1 : 0;
        return count;
    }

    /** Opens the options menu, takes the item, and in the chooser that it opens pastes the path
        into the file name box and takes it with the return key (once to go to its folder, once to
        take it). Returns whether the chooser came and went (or asked whether to replace). */
    bool choose (MenuItem item, const juce::File& file)
    {
        const auto clicked = mX.getScreenBounds (mX.findWindowNamed ("Tiravo")).getPosition() + optionsButton;
        mX.click (clicked);
        if (! waitForWindow ("menu") || ! _waitForPainting ("menu"))
        {
            QRVScreenshots::save (mX.grab ({ 0, 0, 1280, 1024 }), "StandaloneStateFiles_NoMenu");
            return false;
        }
        // The pointer on the item until the menu shows it highlighted (its light bar), then the
        // return key takes it: the app's window holds the keyboard, and hands its keys to the
        // menu while the menu is open. (A click would do too, but JUCE's menu takes one only
        // after a time of its own.)
        const auto itemPoint = mX.getScreenBounds (mX.findWindowNamed ("menu")).getPosition() + juce::Point<int> { 40, (int) item };
        mX.moveTo (itemPoint);
        if (! qrvRunMessageLoopUntil ([&] { return mX.grab ({ itemPoint.x - 20, itemPoint.y, 1, 1 }).getPixelAt (0, 0).getBrightness() > 0.7f; },
                                      qrvHangGuardMs))
        {
            QRVScreenshots::save (mX.grab ({ 0, 0, 1280, 1024 }), "StandaloneStateFiles_NoHighlight");
            return false;
        }
        mX.focus (mX.findWindowNamed ("Tiravo"));
        mX.pressKeys ({ "Return" });

        const auto title = item == MenuItem::saveState ? "Save current state" : "Load a saved state";
        if (! waitForWindow (title) || ! _waitForPainting (title))
        {
            QRVScreenshots::save (mX.grab ({ 0, 0, 1280, 1024 }), "StandaloneStateFiles_NoChooser");
            return false;
        }

        const auto chooser = mX.findWindowNamed (title);
        const auto bounds = mX.getScreenBounds (chooser);
        mX.offerClipboardText (file.getFullPathName());
        mX.click ({ bounds.getX() + fileNameBox.x, bounds.getBottom() - fileNameBox.y });
        mX.focus (chooser);
        mX.pressKeys ({ "Control_L", "a" });
        mX.pressKeys ({ "Control_L", "v" });
        QRVScreenshots::save (mX.grab (bounds), "StandaloneStateFiles_" + juce::String (title).removeCharacters (" "));
        mX.pressKeys ({ "Return" });
        mX.pressKeys ({ "Return" });
        // The chooser closes, or asks first whether to replace a file that is there.
        return qrvRunMessageLoopUntil ([&] { return mX.findWindowNamed (title) == 0 || mX.findWindowNamed ("File already exists") != 0; },
                                       qrvHangGuardMs);
    }

    /** Saves the app's state to a new file and returns its bytes (none when nothing came). */
    juce::MemoryBlock save (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (choose (MenuItem::saveState, file))
            qrvRunMessageLoopUntil ([&] { return file.getSize() > 0 || ! isRunning(); }, qrvHangGuardMs);
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** Waits for a window of that name, as the app opens it, while the app runs. */
    bool waitForWindow (const juce::String& name)
    {
        return qrvRunMessageLoopUntil ([&] { return mX.findWindowNamed (name) != 0 || ! mProcess.isRunning(); }, qrvHangGuardMs)
               && mX.findWindowNamed (name) != 0;
    }

    /** Closes the alert of that name, once it came, with the return key (its first button's). */
    bool answer (const juce::String& alertTitle)
    {
        if (! waitForWindow (alertTitle) || ! _waitForPainting (alertTitle))
            return false;
        const auto alert = mX.findWindowNamed (alertTitle);
        QRVScreenshots::save (mX.grab (mX.getScreenBounds (alert)), "StandaloneStateFiles_" + alertTitle.removeCharacters (" "));
        mX.focus (alert);
        mX.pressKeys ({ "Return" });
        return qrvRunMessageLoopUntil ([&] { return mX.findWindowNamed (alertTitle) == 0; }, qrvHangGuardMs);
    }

private:
    /** Waits until the window of that name shows more than one colour: JUCE has painted it. */
    bool _waitForPainting (const juce::String& name)
    {
        return qrvRunMessageLoopUntil ([&]
        {
            const auto picture = mX.grab (mX.getScreenBounds (mX.findWindowNamed (name)));
            for (int y = 0; y < picture.getHeight(); y += 4)
                for (int x = 0; x < picture.getWidth(); x += 4)
                    if (picture.getPixelAt (x, y) != picture.getPixelAt (0, 0))
                        return true;
            return false;
        }, qrvHangGuardMs);
    }

    QRVXServerInput& mX;
    juce::File mErrors;
    juce::ChildProcess mProcess;
    bool mStarted = false;
};

/** The XML text of a state chunk: JUCE's binary XML, its text length stored after the magic
    number, the text and a zero byte. */
juce::String textOf (const juce::MemoryBlock& chunk)
{
    return chunk.getSize() < 9 ? juce::String() : juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
}

/** The state chunk with the Morph parameter set to `morph` (0..1, mapped as it is unmapped). */
juce::MemoryBlock withMorph (const juce::MemoryBlock& chunk, const juce::String& morph)
{
    auto text = textOf (chunk);
    const juce::String original = "<QRVTiravoNode_Main_Morph unmapped_value=\"0.0\" mapped_value=\"0.0\"/>";
    jassert (text.contains (original));
    text = text.replace (original, "<QRVTiravoNode_Main_Morph unmapped_value=\"" + morph + "\" mapped_value=\"" + morph + "\"/>");

    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

bool holdsMorph (const juce::MemoryBlock& chunk, const juce::String& morph)
{
    return textOf (chunk).contains ("<QRVTiravoNode_Main_Morph unmapped_value=\"" + morph + "\"");
}

struct Fixture
{
    Fixture()
    {
        x = QRVXServerInput::get (whyNot);
        folder.createDirectory();
    }

    juce::String whyNot;
    QRVXServerInput* x = nullptr;
    const QRVTemporaryDataHome home;
    const juce::File folder = home.getRoot().getChildFile ("states");
    const juce::File errors = home.getRoot().getChildFile ("app.err");
};

TEST (StandaloneStateFiles, TheAppLoadsAStateFileOrALinkToOne)
{
    Fixture f;
    if (f.x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << f.whyNot;

    StandaloneApp app (*f.x, f.errors);
    ASSERT_TRUE (app.started());
    const auto initial = app.save (f.folder.getChildFile ("initial.state"));
    ASSERT_TRUE (holdsMorph (initial, "0.0"));

    const auto plain = f.folder.getChildFile ("plain.state");
    ASSERT_TRUE (plain.replaceWithData (withMorph (initial, "0.25").getData(), withMorph (initial, "0.25").getSize()));
    ASSERT_TRUE (app.choose (MenuItem::loadState, plain));
    EXPECT_TRUE (holdsMorph (app.save (f.folder.getChildFile ("after plain.state")), "0.25"));

    const auto target = f.folder.getChildFile ("elsewhere/linked.state");
    const auto link = f.folder.getChildFile ("link.state");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithData (withMorph (initial, "0.5").getData(), withMorph (initial, "0.5").getSize()));
    ASSERT_EQ (symlink ("elsewhere/linked.state", link.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (app.choose (MenuItem::loadState, link));
    EXPECT_TRUE (holdsMorph (app.save (f.folder.getChildFile ("after link.state")), "0.5"));
    EXPECT_EQ (app.countErrorLines ("refused"), 0);
}

/** A file at a load's path that the app must refuse. */
struct RefusedCase
{
    const char* name;
    std::function<void (const juce::File&, const juce::MemoryBlock& state)> make;
    const char* refusal;
};

/** In an app of its own: the file chosen in "Load a saved state..." is refused with an alert and
    a logged reason, and the app goes on with the state it had. */
void expectLoadRefused (const RefusedCase& c)
{
    Fixture f;
    if (f.x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << f.whyNot;

    StandaloneApp app (*f.x, f.errors);
    ASSERT_TRUE (app.started());
    const auto before = app.save (f.folder.getChildFile ("before.state"));
    ASSERT_TRUE (holdsMorph (before, "0.0"));

    const auto hostile = f.folder.getChildFile ("hostile.state");
    c.make (hostile, withMorph (before, "0.75"));
    ASSERT_TRUE (app.choose (MenuItem::loadState, hostile)) << "the app stopped answering";
    EXPECT_TRUE (app.answer ("Error whilst loading")) << "no alert";
    ASSERT_TRUE (app.isRunning());
    EXPECT_EQ (app.countErrorLines ("State file " + hostile.getFullPathName() + " refused: " + c.refusal), 1);

    EXPECT_EQ (app.save (f.folder.getChildFile ("after.state")), before) << "the state stays as it was";
}

TEST (StandaloneStateFiles, TheAppRefusesAStateFileThatCannotBeReadWithinBoundsSaysWhyAndKeepsItsState)
{
    // Without the bound, a pipe held the app's message thread for ever and a link to /dev/zero
    // took its memory. A file larger than any state, whose start is a state the processor would
    // take, is refused whole.
    const RefusedCase cases[] {
        { "a 100 MB file that starts with a state",
          [] (const juce::File& path, const juce::MemoryBlock& state)
          {
              ASSERT_TRUE (path.replaceWithData (state.getData(), state.getSize()));
              ASSERT_EQ (truncate (path.getFullPathName().toRawUTF8(), 100 * 1024 * 1024), 0);
          },
          "it is larger than 67108864 bytes" },
        { "a named pipe",
          [] (const juce::File& path, const juce::MemoryBlock&) { ASSERT_EQ (mkfifo (path.getFullPathName().toRawUTF8(), 0644), 0); },
          "it is a pipe, not a regular file" },
        { "a link to /dev/zero",
          [] (const juce::File& path, const juce::MemoryBlock&) { ASSERT_EQ (symlink ("/dev/zero", path.getFullPathName().toRawUTF8()), 0); },
          "it is a device, not a regular file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectLoadRefused (c);
    }
}

TEST (StandaloneStateFiles, TheAppSavesAStateThroughALinkWholeOrNotAtAll)
{
    Fixture f;
    if (f.x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << f.whyNot;

    // A user who keeps states elsewhere and links them in keeps the link: the file it leads to
    // gets the new state, written beside that file and renamed over it.
    const auto target = f.folder.getChildFile ("elsewhere/kept.state");
    const auto link = f.folder.getChildFile ("link.state");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("an older state"));
    ASSERT_EQ (symlink ("elsewhere/kept.state", link.getFullPathName().toRawUTF8()), 0);
    {
        StandaloneApp app (*f.x, f.errors);
        ASSERT_TRUE (app.started());
        const auto state = app.save (f.folder.getChildFile ("plain.state"));
        ASSERT_TRUE (holdsMorph (state, "0.0"));

        ASSERT_TRUE (app.choose (MenuItem::saveState, link));
        EXPECT_TRUE (app.answer ("File already exists")) << "no question before the file is replaced";
        qrvRunMessageLoopUntil ([&] { return target.getSize() == (juce::int64) state.getSize() || ! app.isRunning(); }, qrvHangGuardMs);

        EXPECT_EQ (qrvDescribePath (link), "link to elsewhere/kept.state");
        juce::MemoryBlock saved;
        target.loadFileAsData (saved);
        EXPECT_EQ (saved, state);
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "nothing left beside it";

        // A link to a device is left as it is, and the app says so.
        const auto device = f.folder.getChildFile ("device.state");
        ASSERT_EQ (symlink ("/dev/null", device.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (app.choose (MenuItem::saveState, device));
        EXPECT_TRUE (app.answer ("File already exists"));
        EXPECT_TRUE (app.answer ("Error whilst saving")) << "no alert";
        EXPECT_EQ (qrvDescribePath (device), "link to /dev/null");
        EXPECT_EQ (app.countErrorLines ("State file " + device.getFullPathName() + " not saved: it is not a regular file"), 1);
    }

    // A write cut short (every file of the app may grow to 1 kB, as on a full disk; a state is
    // some 1.9 kB) leaves the old file whole, and the app says so.
    const auto old = target.loadFileAsString();
    StandaloneApp app (*f.x, f.errors, 1024);
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (app.choose (MenuItem::saveState, link));
    EXPECT_TRUE (app.answer ("File already exists"));
    EXPECT_TRUE (app.answer ("Error whilst saving")) << "no alert";
    EXPECT_EQ (target.loadFileAsString(), old);
    EXPECT_EQ (qrvDescribePath (link), "link to elsewhere/kept.state");
    EXPECT_EQ (app.countErrorLines ("State file " + link.getFullPathName() + " not saved: "), 1);
}

} // namespace
} // namespace QRVStandaloneStateFilesHostTest
