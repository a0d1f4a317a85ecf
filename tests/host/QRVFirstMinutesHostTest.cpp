#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVHostedToneThread.h"
#include "host/QRVXServerInput.h"

#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVPeakResponse.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace QRVFirstMinutesHostTest
{
namespace
{

// A new user's first minutes with the built plug-in, in JUCE's VST3 and LV2 hosting: the editor in
// a real top-level window on the test display while a host thread plays a tone through the
// instance, worked with real pointer and key events that the X server delivers to the plug-in's
// own window. Ground truth comes from the clicked pixels alone: the graph's axes turn a position
// into a frequency and a gain, and a peak filter changes a tone at its own frequency by its gain.

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double pi = juce::MathConstants<double>::pi;

//==============================================================================
// Where the user's pointer goes, in the editor's 746 x 431 main view at scale 1.

/** The graph: at (6, 31) in the main view its container, in that at (5, 5) the graph, 724 x 238. */
const juce::Rectangle<int> graphArea { 11, 36, 724, 238 };

/** The preset bar at (0, 1) of the panel, its 24 x 24 buttons one pixel below its top. */
const juce::Point<int> previousButton { 258 + 12, 2 + 12 };
const juce::Point<int> nextButton { 464 + 12, 2 + 12 };
const juce::Point<int> saveButton { 492 + 12, 2 + 12 };
const juce::Rectangle<int> presetName { 282, 2, 182, 24 };

/** The control bar below the graph, at (5, 245) of the container: its undo button spans 624..654. */
const juce::Point<int> undoButton { 11 + 639, 276 + 10 };

/** The filter the user makes: a double-click about 684 Hz, 8.9 dB up; then a drag to about
    1.6 kHz, 4.7 dB down. Both within 100 Hz..5 kHz, where a new filter of a series graph is a
    peak. */
const juce::Point<int> firstPoint { 362, 60 };
const juce::Point<int> movedPoint { 450, 150 };

/** The graph's horizontal axis: (1000^x - 1) / 999 * 21990 + 10 Hz. */
double frequencyAt (juce::Point<int> graphPoint)
{
    const double x = graphPoint.x / (double) graphArea.getWidth();
    return (std::pow (1000.0, x) - 1.0) / 999.0 * 21990.0 + 10.0;
}

/** The graph's vertical axis under the 18 dB range the editor opens with. */
double gainAt (juce::Point<int> graphPoint)
{
    return 18.0 * (1.0 - 2.0 * graphPoint.y / (double) graphArea.getHeight());
}

/** dB: the effect's half-band stages ripple far below this around 1 kHz (the measured errors are
    below 0.001 dB); a filter placed one pixel off shifts the gain by 0.15 dB. */
constexpr double gainTolerance = 0.05;

//==============================================================================
/** What the host's saved state says of the effect's filters. */
struct SavedPaths
{
    int numPaths = -1;
    int filterType = -1;
    double x = -1.0, y = -1.0;
    juce::String subPresetName;
};

std::optional<SavedPaths> readSavedPaths (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* appState = document != nullptr ? document->getChildByName ("App_State") : nullptr;
    auto* properties = appState != nullptr ? appState->getChildByName ("Node_Properties") : nullptr;
    auto* node = properties != nullptr ? properties->getChildByName ("QRVTiravoNode_Main") : nullptr;
    if (node == nullptr)
        return std::nullopt;

    SavedPaths saved;
    saved.subPresetName = node->getStringAttribute ("SubPresetName");
    saved.numPaths = 0;
    if (auto* tiravo = node->getChildByName ("TIRAVO"))
    {
        saved.numPaths = tiravo->getIntAttribute ("NUM_GROUPS");
        if (auto* group = tiravo->getChildByName ("POINT_GROUP_0"))
        {
            saved.filterType = group->getIntAttribute ("FILTER_TYPE", -1);
            saved.x = group->getDoubleAttribute ("POINT_X_NORM_0", -1.0);
            saved.y = group->getDoubleAttribute ("POINT_Y_NORM_0", -1.0);
        }
    }
    return saved;
}

/** Whether the saved state holds exactly one path whose point is at that pixel of the graph. */
bool holdsOnePathAt (const std::optional<SavedPaths>& saved, juce::Point<int> graphPoint)
{
    return saved.has_value() && saved->numPaths == 1
        && std::abs (saved->x - graphPoint.x / (double) graphArea.getWidth()) < 1.0e-6
        && std::abs (saved->y - graphPoint.y / (double) graphArea.getHeight()) < 1.0e-6;
}

using QRVViewTestSupport::channelDistance;
using QRVHostedEditorPicture::showsPresetBarSeparators;

/** The ring of a filter point (red) and the centre of a selected one (white), at that pixel of
    the graph in a picture of the editor. */
constexpr juce::Point<int> filterPointRing[] { { 5, 0 }, { -6, 0 }, { 0, 5 }, { 0, -6 } };

bool showsSelectedFilterPointAt (const juce::Image& editorImage, juce::Point<int> graphPoint)
{
    namespace Colors = QRVInterfaceDefines::Colors;
    const auto centre = graphArea.getPosition() + graphPoint;
    for (const auto offset : filterPointRing)
        if (channelDistance (editorImage.getPixelAt (centre.x + offset.x, centre.y + offset.y), Colors::RED_100) > 3)
            return false;
    return channelDistance (editorImage.getPixelAt (centre.x, centre.y), Colors::MONO_000) <= 3;
}

/** Whether the picture is no longer that of the graph with a filter point at `graphPoint`. */
bool showsNoFilterPointAt (const juce::Image& editorImage, juce::Point<int> graphPoint)
{
    return channelDistance (editorImage.getPixelAt (graphArea.getX() + graphPoint.x + 5, graphArea.getY() + graphPoint.y),
                            QRVInterfaceDefines::Colors::RED_100) > 60;
}

juce::Image presetNameIn (const juce::Image& editorImage)
{
    return editorImage.getClippedImage (presetName).createCopy();
}

//==============================================================================
/** The hosted instance's editor in a top-level window of the host, as a DAW shows it. */
class HostedEditorWindow
{
public:
    HostedEditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
        : mWindow ("Tiravo (" + plugin.getPluginDescription().pluginFormatName + ")", juce::Colours::black, 0)
    {
        mEditor.reset (plugin.createEditorIfNeeded());
        if (mEditor == nullptr)
            return;

        mWindow.setUsingNativeTitleBar (false);
        mWindow.setContentNonOwned (mEditor.get(), true);
        mWindow.setTopLeftPosition (topLeft);
        mWindow.setVisible (true);
    }

    ~HostedEditorWindow()
    {
        mWindow.clearContentComponent();
        mEditor.reset();
        qrvRunMessageLoopFor (100);
    }

    juce::AudioProcessorEditor* getEditor() const { return mEditor.get(); }

    /** A point of the main view (the editor's 746 x 431 base at scale 1) on the screen. */
    juce::Point<int> onScreen (juce::Point<int> mainViewPoint) const
    {
        return mEditor->getScreenPosition() + mainViewPoint;
    }

    juce::Point<int> graphOnScreen (juce::Point<int> graphPoint) const
    {
        return onScreen (graphArea.getPosition() + graphPoint);
    }

    juce::Rectangle<int> getScreenBounds() const { return mEditor->getScreenBounds(); }

private:
    juce::DocumentWindow mWindow;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
};

//==============================================================================
class FirstMinutes : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        juce::String whyNot;
        mX = QRVXServerInput::get (whyNot);
        if (mX == nullptr)
            GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;
    }

    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
    QRVHostedPluginFormat format() const { return isVst3() ? qrvVst3Format() : qrvLv2Format(); }

    std::unique_ptr<juce::AudioPluginInstance> createPrepared()
    {
        auto plugin = qrvCreateHostedPlugin (format(), sampleRate, blockSize);
        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    /** Waits, running the message loop, until the host's saved state satisfies the predicate. */
    bool waitForState (juce::AudioPluginInstance& plugin, const std::function<bool (const std::optional<SavedPaths>&)>& predicate,
                       int timeoutMs = qrvHangGuardMs)
    {
        return qrvRunMessageLoopUntil ([&] { return predicate (readSavedPaths (plugin, isVst3())); }, timeoutMs);
    }

    /** Opens the instance's editor in a window of the host and brings the pointer across it, as
        the user's hand does, until the plug-in has painted its editor there: it maps and paints
        its own window, embedded in ours, on its own message loop and in its own time, and JUCE
        7.0.5's LV2 wrapper leaves a fresh editor's window unpainted until an event from the
        window system reaches it. */
    std::unique_ptr<HostedEditorWindow> openEditor (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
    {
        auto window = std::make_unique<HostedEditorWindow> (plugin, topLeft);
        if (window->getEditor() != nullptr)
        {
            int step = 0;
            qrvRunMessageLoopUntil ([&]
            {
                mX->moveTo (window->getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
                return showsPresetBarSeparators (mX->grab (window->getScreenBounds()));
            }, qrvHangGuardMs);
        }
        return window;
    }

    /** The editor as it shows on the screen, the pointer parked outside it first so that no hover
        colours the picture: taken again, while the plug-in handles what came before on its own
        message loop, until it shows what the test awaits. The last picture either way. */
    juce::Image grabEditorShowing (const HostedEditorWindow& window, const std::function<bool (const juce::Image&)>& awaited)
    {
        mX->moveTo (window.getScreenBounds().getBottomRight() + juce::Point<int> (40, 40));
        juce::Image picture;
        qrvRunMessageLoopUntil ([&]
        {
            picture = mX->grab (window.getScreenBounds());
            return awaited (picture);
        }, qrvHangGuardMs);
        return picture;
    }

    /** Takes pictures of the area until two taken a moment apart are the same: the window there
        has painted what it has to show. */
    juce::Image grabOnceStill (juce::Rectangle<int> screenArea)
    {
        juce::Image picture;
        qrvRunMessageLoopUntil ([&]
        {
            const auto previous = picture;
            qrvRunMessageLoopFor (100);
            picture = mX->grab (screenArea);
            return previous.isValid() && QRVViewTestSupport::identical (previous, picture);
        }, qrvHangGuardMs);
        return picture;
    }

    /** Clicks the preset bar's save button and answers its dialog with a name; returns the file
        the save should write. */
    juce::File saveSubPresetAs (const HostedEditorWindow& window, const juce::String& name)
    {
        mX->click (window.onScreen (saveButton));

        unsigned long dialog = 0;
        qrvRunMessageLoopUntil ([&] { return (dialog = mX->findWindowNamed ("Save preset")) != 0; }, qrvHangGuardMs);
        if (dialog == 0)
        {
            ADD_FAILURE() << "the save button opened no dialog named \"Save preset\"";
            return {};
        }

        // The dialog is worked once it shows its boxes and buttons.
        const auto dialogPicture = grabOnceStill (mX->getScreenBounds (dialog));
        mX->focus (dialog);
        const auto dialogBounds = mX->getScreenBounds (dialog);
        QRVScreenshots::save (dialogPicture, "first-minutes-save-dialog-" + juce::String (GetParam()));

        // JUCE's own save dialog (no desktop dialog helper on the test system): its name box is
        // the row above the buttons, 63 pixels above its bottom edge.
        mX->click ({ dialogBounds.getCentreX(), dialogBounds.getBottom() - 63 });
        mX->typeText (name);
        mX->pressKeys ({ "Return" });
        qrvRunMessageLoopUntil ([&] { return mX->findWindowNamed ("Save preset") == 0; }, qrvHangGuardMs);
        return QRVFolderManager::getUserSubPresetsFolder ("Tiravo").getChildFile (name + ".xml");
    }

    /** Checks the filter point of the first filter (red, selected, so white in its centre) at
        that pixel of the graph in a picture of the editor. */
    void expectFilterPointDrawnAt (const juce::Image& editorImage, juce::Point<int> graphPoint)
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        const auto centre = graphArea.getPosition() + graphPoint;
        for (const auto offset : filterPointRing)
            EXPECT_LE (channelDistance (editorImage.getPixelAt (centre.x + offset.x, centre.y + offset.y), Colors::RED_100), 3)
                << "ring of the filter point at " << (centre + offset).toString();
        EXPECT_LE (channelDistance (editorImage.getPixelAt (centre.x, centre.y), Colors::MONO_000), 3)
            << "the selected filter point's centre at " << centre.toString();
    }

    QRVXServerInput* mX = nullptr;
};

//==============================================================================
TEST_P (FirstMinutes, DrawHearDragUndoSaveStepAndReopen)
{
    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);

    const double firstFrequency = frequencyAt (firstPoint), firstGain = gainAt (firstPoint);
    const double movedFrequency = frequencyAt (movedPoint), movedGain = gainAt (movedPoint);

    juce::MemoryBlock savedHostState;
    juce::Image editedPicture;
    {
        QRVHostedToneThread tone (*plugin, sampleRate, blockSize, firstFrequency);
        const auto windowOwner = openEditor (*plugin, { 40, 40 });
        auto& window = *windowOwner;
        ASSERT_NE (window.getEditor(), nullptr);
        // First use on a screen of 1280 x 1024 (or larger): scale 1, the product's 746 x 431.
        ASSERT_EQ (window.getEditor()->getBounds().getWidth(), 746) << window.getEditor()->getBounds().toString();
        ASSERT_EQ (window.getEditor()->getBounds().getHeight(), 431) << window.getEditor()->getBounds().toString();
        EXPECT_TRUE (showsPresetBarSeparators (grabEditorShowing (window, showsPresetBarSeparators)))
            << "the plug-in's window does not show its editor";

        // Nothing drawn yet: the tone passes unchanged.
        EXPECT_NEAR (tone.measureGainDb(), 0.0, gainTolerance);

        // The empty graph saved as a sub-preset, so that there is something to step to later.
        {
            SCOPED_TRACE ("save before any edit");
            const auto flat = saveSubPresetAs (window, "Flat Start");
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return flat.existsAsFile(); }, qrvHangGuardMs)) << flat.getFullPathName();
            EXPECT_TRUE (waitForState (*plugin, [] (const auto& s) { return s.has_value() && s->subPresetName == "Flat Start"; }));
        }

        // A double-click on the empty graph makes a filter there, heard at once.
        mX->doubleClick (window.graphOnScreen (firstPoint));
        ASSERT_TRUE (waitForState (*plugin, [] (const auto& s) { return holdsOnePathAt (s, firstPoint); }))
            << "no filter recorded at the double-clicked point";
        EXPECT_EQ (readSavedPaths (*plugin, isVst3()).value_or (SavedPaths()).filterType, 4) << "a new filter at 684 Hz of a series graph is a peak";
        EXPECT_NEAR (tone.measureGainDb(), firstGain, gainTolerance) << firstFrequency << " Hz";

        // Dragging its point moves the filter, and the sound with it.
        mX->drag (window.graphOnScreen (firstPoint), window.graphOnScreen (movedPoint));
        ASSERT_TRUE (waitForState (*plugin, [] (const auto& s) { return holdsOnePathAt (s, movedPoint); }))
            << "the drag did not move the filter to where the pointer let go";
        tone.setFrequency (movedFrequency);
        EXPECT_NEAR (tone.measureGainDb(), movedGain, gainTolerance) << movedFrequency << " Hz";
        tone.setFrequency (firstFrequency);
        // A new peak in the middle band has QdB 0 (Q 1), which the effect adapts to the gain.
        EXPECT_NEAR (tone.measureGainDb(), qrvPeakResponseDb (firstFrequency, movedFrequency, qrvAdaptedQ (movedGain, 1.0), movedGain, sampleRate), gainTolerance)
            << "the old place after the move";

        // Ctrl+Z, with the pointer over the graph, undoes the whole drag in one step.
        mX->moveTo (window.graphOnScreen ({ 100, 200 }));
        mX->pressKeys ({ "Control_L", "z" });
        const bool undoneByKeys = waitForState (*plugin, [] (const auto& s) { return holdsOnePathAt (s, firstPoint); });
        EXPECT_TRUE (undoneByKeys) << "Ctrl+Z did not put the filter back";
        if (! undoneByKeys)
            mX->click (window.onScreen (undoButton));   // the control bar's undo, so that the rest can be tried
        ASSERT_TRUE (waitForState (*plugin, [] (const auto& s) { return holdsOnePathAt (s, firstPoint); }))
            << "the drag cannot be undone";
        EXPECT_NEAR (tone.measureGainDb(), firstGain, gainTolerance) << firstFrequency << " Hz after the undo";

        // The preset bar saves the filter as a sub-preset: the file carries the path, the bar the name.
        const auto nameBeforeSave = presetNameIn (grabEditorShowing (window, [] (const auto&) { return true; }));
        const auto firstMinutes = saveSubPresetAs (window, "First Minutes");
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return firstMinutes.existsAsFile(); }, qrvHangGuardMs)) << firstMinutes.getFullPathName();
        {
            const auto file = juce::parseXML (firstMinutes);
            ASSERT_NE (file, nullptr);
            auto* group = file->getChildByName ("Node_Properties") != nullptr
                              ? file->getChildByName ("Node_Properties")->getChildByName ("TIRAVO") : nullptr;
            group = group != nullptr ? group->getChildByName ("POINT_GROUP_0") : nullptr;
            ASSERT_NE (group, nullptr) << file->toString();
            EXPECT_NEAR (group->getDoubleAttribute ("POINT_X_NORM_0"), firstPoint.x / (double) graphArea.getWidth(), 1.0e-6);
            EXPECT_NEAR (group->getDoubleAttribute ("POINT_Y_NORM_0"), firstPoint.y / (double) graphArea.getHeight(), 1.0e-6);
        }
        EXPECT_TRUE (waitForState (*plugin, [] (const auto& s) { return s.has_value() && s->subPresetName == "First Minutes"; }));
        const auto savedName = presetNameIn (grabEditorShowing (window, [&] (const auto& picture)
        {
            return ! QRVViewTestSupport::identical (presetNameIn (picture), nameBeforeSave);
        }));

        // Next steps to the other sub-preset ("First Minutes" < "Flat Start"): its empty graph is heard.
        mX->click (window.onScreen (nextButton));
        EXPECT_TRUE (waitForState (*plugin, [] (const auto& s) { return s.has_value() && s->subPresetName == "Flat Start" && s->numPaths == 0; }));
        EXPECT_NEAR (tone.measureGainDb(), 0.0, gainTolerance) << "after stepping to the flat sub-preset";
        const auto flatPicture = grabEditorShowing (window, [&] (const auto& picture)
        {
            return showsNoFilterPointAt (picture, firstPoint) && ! QRVViewTestSupport::identical (presetNameIn (picture), savedName);
        });
        const auto flatName = presetNameIn (flatPicture);
        EXPECT_GT (channelDistance (flatPicture.getPixelAt (graphArea.getX() + firstPoint.x + 5, graphArea.getY() + firstPoint.y),
                                    QRVInterfaceDefines::Colors::RED_100), 60) << "the filter point is still drawn";
        EXPECT_FALSE (QRVViewTestSupport::identical (flatName, savedName)) << "the bar's name did not change";

        // Previous steps back: the filter returns, and the name.
        mX->click (window.onScreen (previousButton));
        EXPECT_TRUE (waitForState (*plugin, [] (const auto& s) { return s.has_value() && s->subPresetName == "First Minutes" && holdsOnePathAt (s, firstPoint); }));
        EXPECT_NEAR (tone.measureGainDb(), firstGain, gainTolerance) << "after stepping back";
        editedPicture = grabEditorShowing (window, [&] (const auto& picture)
        {
            return showsSelectedFilterPointAt (picture, firstPoint) && QRVViewTestSupport::identical (presetNameIn (picture), savedName);
        });
        EXPECT_TRUE (QRVViewTestSupport::identical (presetNameIn (editedPicture), savedName)) << "the bar's name is not back";
        expectFilterPointDrawnAt (editedPicture, firstPoint);
        QRVScreenshots::save (editedPicture, "first-minutes-edited-" + juce::String (GetParam()));

        // What the host keeps in its project.
        plugin->getStateInformation (savedHostState);
        const auto saved = readSavedPaths (*plugin, isVst3());
        ASSERT_TRUE (holdsOnePathAt (saved, firstPoint));
        EXPECT_EQ (saved->filterType, 4);
    }

    // The project reopened: a fresh instance restored from the host's state shows and plays the path.
    plugin.reset();
    auto reopened = createPrepared();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (savedHostState.getData(), (int) savedHostState.getSize());
    ASSERT_TRUE (qrvProcessUntil (*reopened, blockSize, [&] { return holdsOnePathAt (readSavedPaths (*reopened, isVst3()), firstPoint); },
                                  qrvHangGuardMs))
        << "the restored instance does not hold the saved path";

    QRVHostedToneThread tone (*reopened, sampleRate, blockSize, firstFrequency);
    const auto windowOwner = openEditor (*reopened, { 80, 60 });
    auto& window = *windowOwner;
    ASSERT_NE (window.getEditor(), nullptr);
    EXPECT_NEAR (tone.measureGainDb(), firstGain, gainTolerance) << firstFrequency << " Hz in the reopened project";

    const auto reopenedPicture = grabEditorShowing (window, [] (const auto& picture) { return showsSelectedFilterPointAt (picture, firstPoint); });
    QRVScreenshots::save (reopenedPicture, "first-minutes-reopened-" + juce::String (GetParam()));
    expectFilterPointDrawnAt (reopenedPicture, firstPoint);
}

INSTANTIATE_TEST_SUITE_P (Formats, FirstMinutes, ::testing::Values ("VST3", "LV2"));

//==============================================================================
// ./run.sh ends by starting the built Standalone app: it opens one window that holds the editor.
TEST (FirstMinutesStandalone, TheAppOpensItsWindowWithTheEditor)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const juce::File app (TIRAVO_STANDALONE_APP);
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();

    // It inherits this run's temporary home, so it reads and writes nothing of the user's.
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (app.getFullPathName(), 0));

    // JUCE's window frame (4 pixels on each side) around the editor at scale 1, which sits at the
    // bottom, below the title bar and the app's notice about its muted input.
    constexpr int frame = 4;
    const auto editorIn = [] (const juce::Image& picture)
    {
        return picture.getClippedImage ({ frame, picture.getHeight() - frame - 431, 746, 431 });
    };

    // The app starts, maps its window and paints the editor in its own time: the picture is taken
    // again until the editor shows (or the app quits).
    unsigned long window = 0;
    juce::Rectangle<int> bounds;
    juce::Image picture;
    const bool opened = qrvRunMessageLoopUntil ([&] { return (window = x->findWindowNamed ("Tiravo")) != 0 || ! process.isRunning(); },
                                                qrvHangGuardMs)
                     && window != 0;
    if (opened)
        qrvRunMessageLoopUntil ([&]
        {
            bounds = x->getScreenBounds (window);
            picture = x->grab (bounds);
            return ! process.isRunning()
                || (bounds.getWidth() == 746 + 2 * frame && bounds.getHeight() >= 431 + 2 * frame
                    && showsPresetBarSeparators (editorIn (picture)));
        }, qrvHangGuardMs);
    const bool stillRunning = process.isRunning();
    process.kill();

    ASSERT_TRUE (opened) << "no window named \"Tiravo\"";
    EXPECT_TRUE (stillRunning) << "the app quit on its own";
    QRVScreenshots::save (picture, "first-minutes-standalone");

    ASSERT_EQ (bounds.getWidth(), 746 + 2 * frame) << bounds.toString();
    ASSERT_GE (bounds.getHeight(), 431 + 2 * frame) << bounds.toString();
    EXPECT_TRUE (showsPresetBarSeparators (editorIn (picture))) << "the app's window does not show the product's editor";
}

//==============================================================================
// The Standalone app keeps its audio setup in JUCE's settings file, "~/.config/Tiravo.settings",
// which JUCE's own XML parser reads at every start, one chain of stack frames per level of
// nesting: a file nested some 30 000 levels deep overflowed the stack, and the app crashed at
// every start until the file was removed.
juce::String nestedElements (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

TEST (StandaloneSettings, JucesParserReadsElementsNested256LevelsDeepAndRefusesDeeperOnes)
{
    for (const auto& [levels, parses] : { std::pair { 1, true }, { 256, true }, { 257, false }, { 1000000, false } })
    {
        juce::XmlDocument document (nestedElements (levels));
        const auto element = document.getDocumentElement();
        EXPECT_EQ (element != nullptr, parses) << levels << " levels";
        EXPECT_EQ (document.getLastParseError().isEmpty(), parses) << levels << " levels";

        int depth = 0;
        for (auto* e = element.get(); e != nullptr; e = e->getFirstChildElement())
            ++depth;
        EXPECT_EQ (depth, parses ? levels : 0);
    }

    // A refused document leaves nothing behind: the next one on the thread parses in full.
    EXPECT_NE (juce::parseXML (nestedElements (256)), nullptr);
}

TEST (StandaloneSettings, TheAppOpensItsWindowOverASettingsFileNestedTooDeeply)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const juce::File app (TIRAVO_STANDALONE_APP);
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();

    // In this run's temporary home, which the app inherits: the audio setup as JUCE stores an XML
    // value, with 60 000 levels below it.
    const QRVTemporaryDataHome home;
    const auto settings = home.getRoot().getChildFile (".config/Tiravo.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"audioSetup\">"
                                           + nestedElements (60000) + "</VALUE></PROPERTIES>\n"));

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (app.getFullPathName(), 0));

    const bool opened = qrvRunMessageLoopUntil ([&] { return x->findWindowNamed ("Tiravo") != 0 || ! process.isRunning(); }, qrvHangGuardMs)
                        && x->findWindowNamed ("Tiravo") != 0;
    const bool stillRunning = process.isRunning();
    process.kill();

    EXPECT_TRUE (opened) << "no window named \"Tiravo\"";
    EXPECT_TRUE (stillRunning) << "the app quit on its own";
}

} // namespace
} // namespace QRVFirstMinutesHostTest
