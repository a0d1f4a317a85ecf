#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVXServerInput.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

// Keys typed at the built plug-in's editor in JUCE's VST3 and LV2 hosting, through the X server,
// with the host's window holding the keyboard focus and the pointer over the editor: the undo and
// redo chords reach the equaliser, a frequency typed into a field reaches it too, a key typed at
// an open menu stays with the menu, and a key the editor has no use for (space, the transport's)
// reaches the host, also once a field has taken the keyboard.

namespace QRVHostedEditorKeysHostTest
{
namespace
{

/** A place on the equaliser graph of the 746 x 431 main view, at scale 1, away from every other view. */
const juce::Point<int> graphSpot { 300, 150 };
/** The control bar's frequency of the selected filter, in the same view. */
const juce::Point<int> freqReadout { 275, 286 };

/** The host's window around the plug-in's editor; it notes the keys that reach it. */
class HostWindow : public juce::DocumentWindow,
                   private juce::KeyListener
{
public:
    HostWindow (juce::AudioPluginInstance& plugin, QRVXServerInput& x)
        : juce::DocumentWindow ("Tiravo keys", juce::Colours::black, 0),
          mEditor (plugin.createEditorIfNeeded())
    {
        if (mEditor == nullptr)
            return;

        setUsingNativeTitleBar (false);
        setContentNonOwned (mEditor.get(), true);
        setTopLeftPosition (40, 40);
        setWantsKeyboardFocus (true);
        addKeyListener (this);
        setVisible (true);

        int step = 0;
        mPainted = qrvRunMessageLoopUntil ([&]
        {
            x.moveTo (mEditor->getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
            return QRVHostedEditorPicture::paintedShare (x.grab (mEditor->getScreenBounds())) > 0.9;
        }, qrvHangGuardMs);
        qrvRunMessageLoopFor (300);
    }

    ~HostWindow() override
    {
        removeKeyListener (this);
        clearContentComponent();
        mEditor.reset();
    }

    bool isPainted() const { return mPainted; }
    juce::Point<int> onScreen (juce::Point<int> mainViewPoint) const { return mEditor->getScreenPosition() + mainViewPoint; }
    /** A point of the host's title bar, outside the plug-in's views. */
    juce::Point<int> titleBar() const { return getScreenPosition() + juce::Point<int> (10, 10); }
    unsigned long nativeWindow() const { return (unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }

    juce::Array<juce::KeyPress> mHeard;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        mHeard.add (key);
        return true;
    }

    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    bool mPainted = false;
};

/** The equaliser's element in the state the host would save, copied; null when there is none. */
std::unique_ptr<juce::XmlElement> equaliserState (juce::AudioPluginInstance& plugin, bool isVst3)
{
    auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* state = document != nullptr ? document->getChildByName ("App_State") : nullptr;
    auto* nodes = state != nullptr ? state->getChildByName ("Node_Properties") : nullptr;
    auto* node = nodes != nullptr ? nodes->getChildByName ("QRVTiravoNode_Main") : nullptr;
    auto* tiravo = node != nullptr ? node->getChildByName ("TIRAVO") : nullptr;
    return tiravo != nullptr ? std::make_unique<juce::XmlElement> (*tiravo) : nullptr;
}

/** The number of equaliser filters in the state the host would save. */
int filterCount (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto tiravo = equaliserState (plugin, isVst3);
    return tiravo != nullptr ? tiravo->getIntAttribute ("NUM_GROUPS", -1) : -1;
}

/** The first filter's place on the graph's frequency axis, 0 .. 1; -1 without one. */
double filterX (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto tiravo = equaliserState (plugin, isVst3);
    auto* filter = tiravo != nullptr ? tiravo->getChildByName ("POINT_GROUP_0") : nullptr;
    return filter != nullptr ? filter->getDoubleAttribute ("POINT_X_NORM_0", -1.0) : -1.0;
}

class HostedEditorKeys : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
};

TEST_P (HostedEditorKeys, UndoRedoAndTypedValuesReachTheEditorAndSpaceReachesTheHost)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (isVst3() ? qrvVst3Format() : qrvLv2Format(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto filtersAtStart = filterCount (*plugin, isVst3());

    HostWindow window (*plugin, *x);
    ASSERT_TRUE (window.isPainted()) << "the plug-in's window does not show its editor";
    x->focus (window.nativeWindow());

    x->doubleClick (window.onScreen (graphSpot));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return filterCount (*plugin, isVst3()) == filtersAtStart + 1; }, 3000))
        << "the double click made no filter: " << filterCount (*plugin, isVst3());

    struct Chord
    {
        juce::StringArray keys;
        int filters;
    };
    const Chord chords[] { { { "Control_L", "z" }, 0 },
                           { { "Control_L", "Shift_L", "z" }, 1 },
                           { { "Control_L", "z" }, 0 },
                           { { "Control_L", "y" }, 1 } };
    window.mHeard.clear();
    for (const auto& chord : chords)
    {
        SCOPED_TRACE (chord.keys.joinIntoString ("+"));
        x->pressKeys (chord.keys);
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return filterCount (*plugin, isVst3()) == filtersAtStart + chord.filters; }, 3000))
            << filterCount (*plugin, isVst3());
    }

    EXPECT_TRUE (window.mHeard.isEmpty()) << "the host heard chords the editor used: " << window.mHeard[0].getTextDescription();

    // A letter typed while the filter's menu is open stays with the menu, as with a native one.
    x->rightClick (window.onScreen (graphSpot));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return x->findWindowNamed ("menu") != 0; }, 3000)) << "no menu opened";
    x->pressKeys ({ "a" });
    qrvRunMessageLoopFor (300);
    EXPECT_TRUE (window.mHeard.isEmpty()) << "the host heard a key typed at the open menu";
    x->pressKeys ({ "Escape" });
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return x->findWindowNamed ("menu") == 0; }, 3000)) << "the menu stays open";
    x->moveTo (window.onScreen (graphSpot));

    x->pressKeys ({ "space" });
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return window.mHeard.contains (juce::KeyPress (juce::KeyPress::spaceKey)); }, 3000))
        << "the host never heard the space bar";
    EXPECT_EQ (filterCount (*plugin, isVst3()), filtersAtStart + 1);

    // A frequency typed into the control bar's field: the field takes the keyboard, and keeps it
    // once it has closed, where the pointer is over the host's window.
    x->click (window.onScreen (freqReadout));
    qrvRunMessageLoopFor (300);
    x->typeText ("1000");
    x->pressKeys ({ "Return" });
    // x on the graph's 10 Hz .. 22 kHz log axis
    const auto expectedX = std::log (1.0 + (1000.0 - 10.0) * 999.0 / (22000.0 - 10.0)) / std::log (1000.0);
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return std::abs (filterX (*plugin, isVst3()) - expectedX) < 1.0e-3; }, 3000))
        << filterX (*plugin, isVst3()) << " for " << expectedX;

    window.mHeard.clear();
    x->moveTo (window.titleBar());
    x->pressKeys ({ "space" });
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return window.mHeard.contains (juce::KeyPress (juce::KeyPress::spaceKey)); }, 3000))
        << "the host never heard the space bar after a typed value";
}

/** The frequency's place on the graph's 10 Hz .. 22 kHz log axis, 0 .. 1. */
double frequencyX (double frequency)
{
    return std::log (1.0 + (frequency - 10.0) * 999.0 / (22000.0 - 10.0)) / std::log (1000.0);
}

TEST_P (HostedEditorKeys, AFieldPastesAnotherProgramsClipboardAndCopiesToIt)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (isVst3() ? qrvVst3Format() : qrvLv2Format(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto filtersAtStart = filterCount (*plugin, isVst3());

    HostWindow window (*plugin, *x);
    ASSERT_TRUE (window.isPainted()) << "the plug-in's window does not show its editor";
    x->focus (window.nativeWindow());
    x->doubleClick (window.onScreen (graphSpot));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return filterCount (*plugin, isVst3()) == filtersAtStart + 1; }, 3000));

    // Another program copied "440": pasted over the field's whole text, it is the filter's frequency.
    x->offerClipboardText ("440");
    x->click (window.onScreen (freqReadout));
    qrvRunMessageLoopFor (300);
    x->pressKeys ({ "Control_L", "a" });
    x->pressKeys ({ "Control_L", "v" });
    x->pressKeys ({ "Return" });
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return std::abs (filterX (*plugin, isVst3()) - frequencyX (440.0)) < 1.0e-3; }, 3000))
        << filterX (*plugin, isVst3()) << " for " << frequencyX (440.0);

    // The field's text copied: another program pastes it.
    x->click (window.onScreen (freqReadout));
    qrvRunMessageLoopFor (300);
    x->pressKeys ({ "Control_L", "a" });
    x->pressKeys ({ "Control_L", "c" });
    const auto pasted = x->readClipboardText (3000);
    x->pressKeys ({ "Escape" });
    EXPECT_TRUE (pasted.startsWith ("440")) << "another program pasted \"" << pasted << "\"";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorKeys, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostedEditorKeysHostTest
