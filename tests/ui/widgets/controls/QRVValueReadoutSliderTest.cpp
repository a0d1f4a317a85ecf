/*
 * Builds a full processor, a window and a read-out for each test, then checks what a user action
 * leaves behind in three places: the slider, the bound parameter or tree property, and the ordered
 * list of host events. The fixture's helpers carry the input: presses and clicks go to the
 * read-out, keys go through the window's peer to whatever holds the focus. Some effects arrive
 * only from the message loop, so the helpers run it until a condition holds or for a fixed time.
 * Tests clear the event list after their set-up writes, otherwise those would be compared too. The
 * later tests check the composed text and its colours, and read pixels from snapshots.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVValueReadoutSlider.h"

#include <gtest/gtest.h>

// The value read-out of a whole instance in a real window, driven by mouse and key events through
// the window's peer: drags, the in-place text field, double-click resets and the property menu,
// bound to a parameter (what the host hears, in order), to a node property, or to nothing.

namespace QRVValueReadoutSliderTest
{
namespace
{
using namespace QRVViewTestSupport;
namespace Colors = QRVInterfaceDefines::Colors;

const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
// A property name of the test's own, placed on the effect node so that binding, locking and
// resetting can be checked on a plain number.
const juce::Identifier readoutProperty { "ReadoutTestValue" };

using HostRecord = QRVHostRecord;

/** A key as the window system delivers it: to the focused component, or to a modal one. */
void pressKey (juce::Component& anyInWindow, const juce::KeyPress& key)
{
    // The component passed in serves to find the window and need not have the focus itself. It
    // must already sit in a window on the desktop, since the peer comes from its top-level
    // component.
    anyInWindow.getTopLevelComponent()->getPeer()->handleKeyPress (key);
}

void type (juce::Component& anyInWindow, const juce::String& text)
{
    // Sends one key press per character, without modifiers, so the text lands at the caret or
    // replaces the selection just as typing does.
    for (const auto character : text)
        pressKey (anyInWindow, juce::KeyPress ((int) character, {}, character));
}

// The members are declared in the order they depend on each other: the read-out takes a pointer to
// the processor, so it comes after it and is destroyed before it. The window comes last because it
// is built around the scene in the constructor body.
class ValueReadout : public ::testing::Test
{
protected:
    ValueReadout()
    {
        mScene.setSize (300, 300);
        mReadout.setBounds (20, 150, 120, 24);
        mScene.addAndMakeVisible (mReadout);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
        // The recorder listens from here on, so whatever a test does to a parameter before
        // clearing the list is recorded as well.
        mProcessor.addListener (&mHost);
    }

    ~ValueReadout() override
    {
        // Open menus go first, while the window they were opened from still exists; a test that
        // failed half-way may leave one behind. The recorder is then detached before either it or
        // the processor is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        mProcessor.removeListener (&mHost);
        mWindow.reset();
    }

    // The pointer is dereferenced unchecked, so the index must be one the parameter manager knows.
    QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }
    juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }
    // A property that is not set reads as 0.0, so a test expecting 0.0 does not by itself prove
    // that something was written.
    double propertyValue() { return (double) nodeTree().getProperty (readoutProperty); }

    /** A property-bound read-out over 0 to 100 in steps of 0.5. */
    void bindToProperty (double initialValue)
    {
        // The value is in the tree and the range on the slider before the two are bound, so the
        // binding finds both in place. The step of 0.5 matters later: a reset to 33.3 ends at
        // 33.5.
        nodeTree().setProperty (readoutProperty, initialValue, nullptr);
        mReadout.mSlider.setRange (0.0, 100.0, 0.5);
        mReadout.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, readoutProperty);
    }

    // The middle of the 120 by 24 read-out in its own coordinates; with the read-out at 20, 150
    // that is 80, 162 in the scene.
    const juce::Point<int> mCentre { 60, 12 };

    /** A click without moving: the text field opens with the keyboard focus. */
    juce::TextEditor& openTextField()
    {
        click (mReadout, mCentre, left);
        auto* editor = mReadout.mLabel->getCurrentTextEditor();
        EXPECT_NE (editor, nullptr);
        EXPECT_TRUE (mReadout.isEditingText());
        // The slider and the field share the same bounds, so the slider is hidden as long as the
        // text is being edited.
        EXPECT_FALSE (mReadout.mSlider.isVisible());
        if (editor != nullptr)
        {
            EXPECT_TRUE (editor->hasKeyboardFocus (false));
        }
        return *editor;
    }

    /** Return or Escape, which the field hands on from the message loop; waits for it to close. */
    void finishWith (int keyCode)
    {
        // The read-out is passed only to reach the window; the key itself goes to the focused text
        // field.
        pressKey (mReadout, juce::KeyPress (keyCode));
        EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mReadout.mLabel->getCurrentTextEditor() == nullptr; }));
        EXPECT_FALSE (mReadout.isEditingText());
        EXPECT_TRUE (mReadout.mSlider.isVisible());
    }

    /** A press, a move up by each of the distances in turn, and the release. */
    void dragUp (std::initializer_list<int> distances, juce::ModifierKeys keys = {})
    {
        press (mReadout, mCentre, left.withFlags (keys.getRawFlags()));
        // Distances count from the press point and not from the previous step: { 60, 125 } ends
        // 125 pixels up, not 185. Negative distances move down.
        for (const auto distance : distances)
            dragTo (mReadout, mCentre.translated (0, -distance), left.withFlags (keys.getRawFlags()));
        // The button is released where the last step ended, so the release adds no movement of its
        // own. The list must hold at least one distance, as its last element is read here.
        release (mReadout, mCentre.translated (0, -*std::rbegin (distances)));
    }

    /** The property menu's item at the position (1 the first), chosen with the keyboard. */
    /** Right-clicks the read-out with the display's pointer away from where the menu opens (an
        item under the pointer would start highlighted) and waits for the menu's window. */
    void openMenu()
    {
        juce::Desktop::setMousePosition ({ 1270, 1010 });
        // A menu closes as soon as no window of the process has the focus.
        mScene.setWantsKeyboardFocus (true);
        mScene.grabKeyboardFocus();
        click (mReadout, mCentre, right);
        // The result of the wait is not checked here; a menu that never came is reported by the
        // caller, through chooseMenuItem or a check of menuWindow.
        qrvRunMessageLoopUntil ([] { return menuWindow() != nullptr; });
    }

    static juce::Component* menuWindow()
    {
        // Accepts whichever component is modal and showing, not menus in particular. That is
        // enough here because the tests open nothing else that is modal.
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->isShowing() ? modal : nullptr;
    }

    /** Chooses the open menu's item at a position (1 is the first) with the keyboard. */
    void chooseMenuItem (int position)
    {
        // A failed ASSERT returns from this helper alone; the calling test carries on with its
        // next line.
        ASSERT_NE (menuWindow(), nullptr) << "no menu open";
        // Lets the loop run for a moment and then looks the window up again, because the menu can
        // close in that time and the earlier pointer would no longer be valid.
        qrvRunMessageLoopFor (50);
        auto* window = menuWindow();
        ASSERT_NE (window, nullptr) << "the menu closed by itself";
        // Nothing is highlighted at first, so the first Down reaches item 1 and position 2 takes
        // two presses. This is why openMenu moves the pointer out of the way.
        for (int i = 0; i < position; ++i)
            window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (qrvRunMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        // The menu being gone does not yet mean its choice has been handled, so the loop runs a
        // little longer before the caller checks the effect.
        qrvRunMessageLoopFor (20);
    }

    QRVTemporaryDataHome mDataHome;
    TiravoAudioProcessor mProcessor;
    HostRecord mHost { 2 };
    juce::Component mScene;
    QRVValueReadoutSlider mReadout { &mProcessor };
    std::unique_ptr<QRVTestWindow> mWindow;
};

//==============================================================================
TEST_F (ValueReadout, ItIsBuiltAsAVerticalDragSliderWithAHiddenTextField)
{
    EXPECT_EQ (mReadout.mSlider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (mReadout.mSlider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (mReadout.mSlider.isDoubleClickReturnEnabled());
    EXPECT_FALSE (mReadout.mSlider.getVelocityBasedMode());
    EXPECT_FALSE (mReadout.getWantsKeyboardFocus());
    EXPECT_NE (mReadout.getCachedComponentImage(), nullptr) << "buffered to an image";
    // Both base classes have a member of this name, one for parameters and one for tree
    // properties, so each has to be named with its class.
    EXPECT_TRUE (mReadout.QRVParameterControlBase::mIsLockable);
    EXPECT_TRUE (mReadout.QRVValueTreeControlBase::mIsLockable);
    EXPECT_FALSE (mReadout.mLabel->isVisible());
    EXPECT_FALSE (mReadout.mLabel->mLabelLookAndFeel.mShowBackground);
    EXPECT_EQ (mReadout.mSlider.getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    EXPECT_EQ (mReadout.mLabel->getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    EXPECT_EQ (mReadout.mReadoutLookAndFeel.mSeparator, "  ");
    EXPECT_EQ (mReadout.mReadoutLookAndFeel.mJustification, 36);

    // The default conversions: JUCE's number text, and as much of a number as the text holds.
    using LookAndFeel = QRVValueReadoutSlider::QRVLookAndFeel;
    EXPECT_EQ (LookAndFeel::defaultValueToText (2.5f, false), "2.5");
    EXPECT_EQ (LookAndFeel::defaultValueToText (3.0f, true), "3");
    // Leading spaces are skipped and the unit after the number is ignored; text without a number
    // gives 0 instead of an error.
    EXPECT_FLOAT_EQ (LookAndFeel::defaultTextToValue ("  12.5 Hz"), 12.5f);
    EXPECT_FLOAT_EQ (LookAndFeel::defaultTextToValue ("loud"), 0.0f);
}

TEST_F (ValueReadout, BindingToAParameterTakesItsNameRangeTextAndValue)
{
    // Set before connecting, so the value must be picked up by the binding itself; the second
    // write further down checks the later notifications. The parameter takes normalised values
    // while the slider works in the parameter's own range: -2 + 0.625 * 4 = 0.5, shown as 50%.
    parameter (QRVParameters::SCALE_INDEX).setValueNotifyingHost (0.625f);
    mReadout.connectToParameter (QRVParameters::SCALE_INDEX);

    EXPECT_EQ (mReadout.getName(), "Scale");
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getMinimum(), -2.0);
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getMaximum(), 2.0);
    EXPECT_NEAR (mReadout.mSlider.getValue(), 0.5, 1e-6) << "0.625 of -2..2";
    EXPECT_EQ (mReadout.mReadoutLookAndFeel.createText ((float) mReadout.mSlider.getValue()).getText(), "50%");

    parameter (QRVParameters::SCALE_INDEX).setValueNotifyingHost (0.25f);
    EXPECT_NEAR (mReadout.mSlider.getValue(), -1.0, 1e-6) << "follows the parameter";
}

//==============================================================================
TEST_F (ValueReadout, ADragIsOneGestureAndCovers250PixelsForTheWholeRange)
{
    auto& morph = parameter (QRVParameters::MORPH_INDEX);
    morph.setValueNotifyingHost (0.0f);
    mReadout.connectToParameter (QRVParameters::MORPH_INDEX);
    // The write of the start value was heard by the recorder too, so the list is emptied just
    // before the drag.
    mHost.mEvents.clear();

    dragUp ({ 60, 125 });

    // With 250 pixels for the whole range, 60 pixels give 60 / 250 = 0.24 and 125 give 0.50. Two
    // moves make two values, but just one begin and one end around them.
    EXPECT_EQ (mHost.joined(), "begin 3,value 3 0.24,value 3 0.50,end 3");
    EXPECT_NEAR (morph.getValue(), 0.5f, 1e-6f);
    EXPECT_FALSE (mReadout.isEditingText()) << "a drag opens no text field";

    // Down lowers it; Shift switches to the velocity mode, still one gesture.
    mHost.mEvents.clear();
    // 25 pixels down are 25 / 250 = 0.1, which takes the value from 0.5 to 0.4.
    dragUp ({ -25 });
    EXPECT_NEAR (morph.getValue(), 0.4f, 1e-6f);
    mHost.mEvents.clear();
    // In velocity mode the change depends on the speed of the mouse, so the checks ask for the
    // direction and for the first and last event, not for exact values.
    dragUp ({ 5, 10, 20 }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (mHost.mEvents[0], "begin 3");
    EXPECT_EQ (mHost.mEvents[mHost.mEvents.size() - 1], "end 3");
    EXPECT_GT (morph.getValue(), 0.4f);
    EXPECT_FALSE (mReadout.isEditingText());
}

TEST_F (ValueReadout, AReadoutDestroyedMidDragEndsItsGesture)
{
    // A host may close the editor while the mouse holds a read-out: the host still hears the
    // gesture end, or it takes the parameter as held (touch automation keeps writing it).
    auto readout = std::make_unique<QRVValueReadoutSlider> (&mProcessor);
    // A second read-out above the fixture's own, held by a pointer so that it can be deleted while
    // the button is still down.
    readout->setBounds (20, 40, 120, 24);
    mScene.addAndMakeVisible (*readout);
    parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.0f);
    readout->connectToParameter (QRVParameters::MORPH_INDEX);
    mHost.mEvents.clear();

    press (*readout, mCentre, left);
    dragTo (*readout, mCentre.translated (0, -60), left);
    ASSERT_EQ (mHost.mEvents[0], "begin 3");
    readout.reset();

    EXPECT_EQ (mHost.mEvents[mHost.mEvents.size() - 1], "end 3") << mHost.joined();
    EXPECT_TRUE (mHost.everyValueInsideAGesture()) << mHost.joined();
    // The button comes up after the read-out is gone, so the release goes to the scene. It must
    // not produce a second end for the gesture that the destructor has closed.
    release (mScene, { 80, 0 });
    EXPECT_EQ (mHost.countOf ("end"), 1) << mHost.joined();
}

TEST_F (ValueReadout, AClickOpensTheFieldWithTheValueSelectedAndEscapeWritesNothing)
{
    auto& morph = parameter (QRVParameters::MORPH_INDEX);
    morph.setValueNotifyingHost (0.5f);
    mReadout.connectToParameter (QRVParameters::MORPH_INDEX);
    mHost.mEvents.clear();

    auto& editor = openTextField();
    EXPECT_EQ (editor.getText(), "50%");
    // The range 0 to 3 covers all three characters of "50%", so the first typed key replaces the
    // whole value.
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 3));
    EXPECT_EQ (editor.getJustificationType().getFlags(), 36);
    EXPECT_EQ (mHost.joined(), "begin 3,end 3") << "the press is a gesture of the slider that writes nothing";
    QRVScreenshots::save (mScene.createComponentSnapshot (mReadout.getBounds(), true, 1.0f), "QRVValueReadoutSlider_typing");

    // The opening click has already left a begin and an end, so the list is emptied to show what
    // typing and Escape add: nothing.
    mHost.mEvents.clear();
    type (editor, "80");
    finishWith (juce::KeyPress::escapeKey);
    EXPECT_TRUE (mHost.mEvents.isEmpty());
    EXPECT_FLOAT_EQ (morph.getValue(), 0.5f);
    EXPECT_FALSE (mReadout.mLabel->hasKeyboardFocus (true));
}

TEST_F (ValueReadout, ATypedValueIsOneGestureAndTextThatIsNoFiniteNumberWritesNothing)
{
    auto& morph = parameter (QRVParameters::MORPH_INDEX);
    mReadout.connectToParameter (QRVParameters::MORPH_INDEX);

    struct Case { const char* typed; const char* events; float value; };
    // Typed numbers are percentages: "25" becomes 0.25, and "250" becomes 2.5, which is limited to
    // 1. "1e999" is too large for a floating-point number and counts as infinite. Refused texts
    // leave the 0.5 set at the start of each round and produce no events, not even an empty
    // gesture.
    const Case cases[] {
        { "25", "begin 3,value 3 0.25,end 3", 0.25f },
        { "250", "begin 3,value 3 1.00,end 3", 1.0f },
        { "-5 %", "begin 3,value 3 0.00,end 3", 0.0f },
        { "nan", "", 0.5f },
        { "inf", "", 0.5f },
        { "-inf", "", 0.5f },
        { "1e999", "", 0.5f },
    };

    for (const auto& c : cases)
    {
        morph.setValueNotifyingHost (0.5f);
        auto& editor = openTextField();
        // Emptied after the field is open, because the click that opens it is an empty gesture and
        // would stand in front of the expected events.
        mHost.mEvents.clear();
        editor.selectAll();
        type (editor, c.typed);
        finishWith (juce::KeyPress::returnKey);

        EXPECT_EQ (mHost.joined(), c.events) << c.typed;
        EXPECT_FLOAT_EQ (morph.getValue(), c.value) << c.typed;
        EXPECT_NEAR (mReadout.mSlider.getValue(), c.value, 1e-6) << c.typed;
    }

    // The same text typed twice in a row still counts.
    for (int i = 0; i < 2; ++i)
    {
        // The value is set back to 0.5 between the rounds, so the second "30" has something to
        // change. Ignoring it for being equal to the last typed text would leave 0.5.
        morph.setValueNotifyingHost (0.5f);
        auto& editor = openTextField();
        editor.selectAll();
        type (editor, "30");
        finishWith (juce::KeyPress::returnKey);
        EXPECT_FLOAT_EQ (morph.getValue(), 0.3f) << "round " << i;
    }
}

TEST_F (ValueReadout, ADoubleClickResetsTheParameterInsideAGestureWithoutTakingTheTypedText)
{
    auto& scale = parameter (QRVParameters::SCALE_INDEX);
    // A start value away from the default, so that the reset shows: 0.2 is -1.2 in the range -2 to
    // 2.
    scale.setValueNotifyingHost (0.2f);
    mReadout.connectToParameter (QRVParameters::SCALE_INDEX);
    mHost.mEvents.clear();

    // The first click's press is an empty gesture of the slider; the second lands in the field.
    click (mReadout, mCentre, left);
    ASSERT_TRUE (mReadout.isEditingText());
    // The text is left unconfirmed when the second click comes. Had closing the field taken it
    // over, another value event would stand in the list below.
    type (mReadout, "90");
    click (mReadout, mCentre, left, ClickCount::continuesPrevious);

    EXPECT_FALSE (mReadout.isEditingText());
    EXPECT_TRUE (mReadout.mSlider.isVisible());
    EXPECT_EQ (mReadout.mLabel->getCurrentTextEditor(), nullptr);
    // Scale's default, 1 in -2..2, is 0.75.
    EXPECT_EQ (mHost.joined(), "begin 7,end 7,begin 7,value 7 0.75,end 7");
    EXPECT_FLOAT_EQ (scale.getValue(), 0.75f);
    EXPECT_NEAR (mReadout.mSlider.getValue(), 1.0, 1e-6);
}

TEST_F (ValueReadout, ADisabledReadoutIgnoresClicksAndAModulatableParameterIgnoresCtrlClicks)
{
    auto& morph = parameter (QRVParameters::MORPH_INDEX);
    morph.setValueNotifyingHost (0.5f);
    mReadout.connectToParameter (QRVParameters::MORPH_INDEX);

    click (mReadout, mCentre, left.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (mReadout.isEditingText()) << "Ctrl is Command on Linux";

    // Disabling the scene is enough, as a JUCE component counts as disabled when any of its
    // parents is.
    mScene.setEnabled (false);
    click (mReadout, mCentre, left);
    click (mReadout, mCentre, left, ClickCount::continuesPrevious);
    EXPECT_FALSE (mReadout.isEditingText());
    EXPECT_FLOAT_EQ (morph.getValue(), 0.5f);
}

//==============================================================================
TEST_F (ValueReadout, APropertyFollowsDragsTypedValuesAndItsTree)
{
    bindToProperty (0.0);
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getValue(), 0.0);

    dragUp ({ 125 });
    // 125 of 250 pixels are half of 0 to 100.
    EXPECT_DOUBLE_EQ (propertyValue(), 50.0);

    struct Case { const char* typed; double stored; };
    // The cases build on each other: "nan" and "inf" must leave the 72.5 stored by the first one.
    // "150" and "-3" are limited to the ends of the range, and "12 and more" counts as far as the
    // number goes.
    for (const auto& c : { Case { "72.5", 72.5 }, Case { "nan", 72.5 }, Case { "inf", 72.5 }, Case { "150", 100.0 },
                           Case { "-3", 0.0 }, Case { "12 and more", 12.0 } })
    {
        auto& editor = openTextField();
        editor.selectAll();
        type (editor, c.typed);
        finishWith (juce::KeyPress::returnKey);
        // A fixed wait instead of a condition, since a refused text changes nothing that could be
        // waited for.
        qrvRunMessageLoopFor (30);
        EXPECT_DOUBLE_EQ (propertyValue(), c.stored) << c.typed;
    }

    nodeTree().setProperty (readoutProperty, 42.0, nullptr);
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getValue(), 42.0);
    // The tree now holds the NaN while the slider keeps its last good value, so the two differ on
    // purpose until the next valid write.
    nodeTree().setProperty (readoutProperty, std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getValue(), 42.0) << "a stored value that is no number is not shown";
}

TEST_F (ValueReadout, ADoubleClickResetsAPropertyOnlyWhenResettingIsOn)
{
    bindToProperty (80.0);
    int ownerCalls = 0;
    // Stands for an owner that listens to the slider, to show how often a reset reaches it: not at
    // all while resetting is off, once when it is on.
    mReadout.mSlider.onValueChange = [&ownerCalls] { ++ownerCalls; };
    // Deliberately between two steps: 33.3 / 0.5 = 66.6, which rounds to 67 steps, or 33.5.
    mReadout.mResetValue = 33.3f;

    click (mReadout, mCentre, left);
    click (mReadout, mCentre, left, ClickCount::continuesPrevious);
    EXPECT_FALSE (mReadout.isEditingText());
    EXPECT_DOUBLE_EQ (propertyValue(), 80.0) << "resetting is off";
    EXPECT_EQ (ownerCalls, 0);

    mReadout.mResetEnabled = true;
    click (mReadout, mCentre, left);
    click (mReadout, mCentre, left, ClickCount::continuesPrevious);
    EXPECT_DOUBLE_EQ (propertyValue(), 33.5) << "snapped to the slider's steps of 0.5";
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getValue(), 33.5);
    EXPECT_EQ (ownerCalls, 1);
    EXPECT_TRUE (mHost.mEvents.isEmpty()) << "no parameter is involved";
}

TEST_F (ValueReadout, TheRightClickMenuResetsAndLocksAProperty)
{
    bindToProperty (80.0);
    mReadout.mResetEnabled = true;
    mReadout.mResetValue = 10.0f;
    mReadout.mReadoutLookAndFeel.mLabelText = "Freq";
    auto* session = mProcessor.getSessionInfo();

    // With resetting on, the menu has the reset at position 1 and the lock at position 2.
    openMenu();
    chooseMenuItem (1);
    EXPECT_DOUBLE_EQ (propertyValue(), 10.0) << "\"Reset\"";

    openMenu();
    chooseMenuItem (2);
    EXPECT_TRUE (session->isPropertyLocked (QRVNodeDefines::EFFECT_NODE_ID, readoutProperty)) << "\"Lock\"";
    // The brackets go around the label and leave the value alone; without a label they go around
    // the value.
    EXPECT_EQ (mReadout.mReadoutLookAndFeel.createText (10.0f).getText(), "[Freq]  10");

    // The same position now unlocks, since the item follows the current state of the lock.
    openMenu();
    chooseMenuItem (2);
    EXPECT_FALSE (session->isPropertyLocked (QRVNodeDefines::EFFECT_NODE_ID, readoutProperty)) << "\"Unlock\"";

    // Without resetting the lock item comes first; without locking there is no menu at all.
    mReadout.mResetEnabled = false;
    openMenu();
    chooseMenuItem (1);
    EXPECT_TRUE (session->isPropertyLocked (QRVNodeDefines::EFFECT_NODE_ID, readoutProperty));

    mReadout.mResetEnabled = true;
    mReadout.QRVValueTreeControlBase::mIsLockable = false;
    // Clicked directly and not through openMenu, which would wait for a window that must not
    // appear.
    click (mReadout, mCentre, right);
    qrvRunMessageLoopFor (20);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FALSE (mReadout.isEditingText()) << "a right click opens no text field";
}

TEST_F (ValueReadout, ThePropertyMenuOpensAtTheClickAtTheScaleTheReadoutIsShownAt)
{
    // The editor scales its content as a whole (its own scale, the host's): the menu follows,
    // and opens where the right click was.
    bindToProperty (80.0);
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // Scales around the read-out's top left corner, which therefore stays at 20, 150 while the
        // rest grows away from it. At 1.5 the centre lies at 20 + 90 = 110 and 150 + 18 = 168 in
        // the scene.
        mReadout.setTransform (juce::AffineTransform::scale (scale, scale, 20.0f, 150.0f));
        openMenu();
        auto* window = menuWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_FLOAT_EQ (window->getDesktopScaleFactor(), scale);

        // The click at the readout's centre lies at 20 + 60 s, 150 + 12 s of the window; JUCE
        // places a menu that fits below and right of the pointer with its corner there (beside
        // the pixel of the click, as large as the scale makes it, give or take a rounding).
        const auto clickOnScreen = mScene.getScreenPosition().toFloat() + juce::Point<float> (20.0f + 60.0f * scale, 150.0f + 12.0f * scale);
        const auto menuOnScreen = window->getScreenPosition().toFloat();
        EXPECT_LE (menuOnScreen.getDistanceFrom (clickOnScreen), 2.0f * scale + 1.0f) << menuOnScreen.toString() << " for " << clickOnScreen.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        // The old menu has to be gone before the next round, or openMenu would find its window and
        // the checks would measure that one.
        qrvRunMessageLoopUntil ([] { return menuWindow() == nullptr; });
    }
}

//==============================================================================
TEST_F (ValueReadout, AnUnboundReadoutHandsTypedValuesToItsOwnerAndADoubleClickOnlyCloses)
{
    mReadout.mSlider.setRange (20.0, 20000.0, 0.0);
    mReadout.setMappingType ([] (float value, bool) { return juce::String (value, 1) + " Hz"; },
                             [] (const juce::String& text) { return text.getFloatValue(); });
    mReadout.mSlider.setValue (1000.0, juce::dontSendNotification);
    // Only one of the two functions is given here. The pair set before must stay in force as a
    // whole, including the one that turns text into a value.
    mReadout.setMappingType (nullptr, [] (const juce::String&) { return 0.0f; });
    EXPECT_EQ (mReadout.mReadoutLookAndFeel.createText (1000.0f).getText(), "1000.0 Hz") << "a pair with an empty function is refused";
    juce::Array<double> heard;
    mReadout.mSlider.onValueChange = [&] { heard.add (mReadout.mSlider.getValue()); };

    auto& editor = openTextField();
    EXPECT_EQ (editor.getText(), "1000.0 Hz");
    editor.selectAll();
    type (editor, "440");
    finishWith (juce::KeyPress::returnKey);
    // The owner may hear of the value after the field has closed, so the test waits for the call.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&heard] { return ! heard.isEmpty(); }));
    EXPECT_EQ (heard, juce::Array<double> ({ 440.0 }));

    for (const auto* typed : { "nan", "inf" })
    {
        auto& field = openTextField();
        field.selectAll();
        type (field, typed);
        finishWith (juce::KeyPress::returnKey);
    }
    // A valid entry after the refused ones marks the end of the wait: once it has arrived as the
    // second value, neither "nan" nor "inf" was passed on before it. 99999 is limited to the
    // maximum of 20000.
    auto& field = openTextField();
    field.selectAll();
    type (field, "99999");
    finishWith (juce::KeyPress::returnKey);
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&heard] { return heard.size() == 2; }));
    // JUCE's Array returns a default value for an index past its end, so the message can name a
    // third element even when there are two.
    EXPECT_EQ (heard, juce::Array<double> ({ 440.0, 20000.0 })) << "nan and inf never arrived " << heard[0] << " " << heard[1] << " " << heard[2];

    click (mReadout, mCentre, left);
    click (mReadout, mCentre, left, ClickCount::continuesPrevious);
    qrvRunMessageLoopFor (20);
    EXPECT_FALSE (mReadout.isEditingText());
    EXPECT_DOUBLE_EQ (mReadout.mSlider.getValue(), 20000.0);
    EXPECT_EQ (heard.size(), 2);
    EXPECT_TRUE (mHost.mEvents.isEmpty());
}

//==============================================================================
TEST_F (ValueReadout, TheTextBracketsALockedBindingAndOrdersLabelAndValue)
{
    auto& lookAndFeel = mReadout.mReadoutLookAndFeel;
    bindToProperty (12.0);

    lookAndFeel.mLabelText = "Freq";
    EXPECT_EQ (lookAndFeel.createText (12.0f).getText(), "Freq  12");
    lookAndFeel.mValueBeforeLabel = true;
    EXPECT_EQ (lookAndFeel.createText (12.0f).getText(), "12  Freq");

    // The text is composed anew by each call and asks for the lock then, so locking shows without
    // binding again.
    mProcessor.getSessionInfo()->setPropertyLocked (QRVNodeDefines::EFFECT_NODE_ID, readoutProperty, true);
    EXPECT_EQ (lookAndFeel.createText (12.0f).getText(), "12  [Freq]");
    lookAndFeel.mLabelText = {};
    EXPECT_EQ (lookAndFeel.createText (12.0f).getText(), "[12]");
    lookAndFeel.mShowLockBrackets = false;
    EXPECT_EQ (lookAndFeel.createText (12.0f).getText(), "12");

    // A locked parameter brackets the same way.
    QRVValueReadoutSlider bound (&mProcessor);
    bound.connectToParameter (QRVParameters::PINCH_INDEX);
    mProcessor.getSessionInfo()->mSessionValueTree.setProperty ("PARAM_LOCK_" + parameter (QRVParameters::PINCH_INDEX).getParameterID(), true, nullptr);
    EXPECT_EQ (bound.mReadoutLookAndFeel.createText (0.0f).getText(), "[0%]");
}

TEST_F (ValueReadout, HoverDarkensTheValueAndALabelOfTheSameColour)
{
    auto& lookAndFeel = mReadout.mReadoutLookAndFeel;
    lookAndFeel.mLabelText = "Q";
    lookAndFeel.mLabelColour = Colors::MONO_300;
    const auto darkened = Colors::MONO_100.darker (0.4f);
    // The label's attribute comes first (the separator joins it), the value's last.
    const auto colourOf = [&lookAndFeel] (int attribute) {
        const auto text = lookAndFeel.createText (1.0f);
        return text.getAttribute (attribute < 0 ? text.getNumAttributes() - 1 : attribute).colour;
    };

    moveTo (mReadout, mCentre);
    EXPECT_EQ (lookAndFeel.mTextColour, darkened);
    EXPECT_EQ (mReadout.mSlider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (colourOf (0), Colors::MONO_300) << "a label of its own colour keeps it";
    EXPECT_EQ (colourOf (-1), darkened);

    // Changed while the pointer is still over the read-out, with no further mouse event: whether
    // the label shares the value's colour is decided when the text is composed.
    lookAndFeel.mLabelColour = Colors::MONO_100;
    EXPECT_EQ (colourOf (0), darkened) << "a label in the value's colour darkens with it";

    moveAway (mReadout);
    EXPECT_EQ (lookAndFeel.mTextColour, Colors::MONO_100);
    EXPECT_EQ (colourOf (0), Colors::MONO_100);

    // Read back from the picture: the brightest pixel of large text is the text's colour.
    mReadout.mDrawBackground = true;
    mReadout.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM().withHeight (22.0f));
    lookAndFeel.mLabelText = {};
    mReadout.mSlider.setValue (8.0);
    // Painted once before the pointer comes: the hover must renew the buffered image.
    mScene.createComponentSnapshot (mReadout.getBounds(), true, 1.0f);
    moveTo (mReadout, mCentre);
    const auto image = mScene.createComponentSnapshot (mReadout.getBounds(), true, 1.0f);
    QRVScreenshots::save (image, "QRVValueReadoutSlider_hovered");
    // Smoothed edges mix the text with the darker plate and come out darker than the text, so the
    // brightest pixel is one that a stroke covers fully. The larger font makes sure there are such
    // pixels.
    auto brightest = juce::Colours::black;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = image.getPixelAt (x, y);
    EXPECT_LE (channelDistance (brightest, darkened), 3);
    // Three pixels from the left edge at half height: clear of the text and of the rounded
    // corners.
    EXPECT_LE (channelDistance (image.getPixelAt (3, 12), Colors::MONO_800), 2) << "the plate";
}

TEST_F (ValueReadout, ThePlateIsDrawnAtAlphaBFInsideADisabledPanel)
{
    mReadout.mDrawBackground = true;
    mReadout.mSlider.setValue (5.0);
    mScene.setEnabled (false);

    // Taken from the read-out itself and not from the scene, so nothing lies behind the plate and
    // its transparency can be read from the pixels.
    const auto image = mReadout.createComponentSnapshot (mReadout.getLocalBounds(), true, 1.0f);
    QRVScreenshots::save (image, "QRVValueReadoutSlider_disabled");
    const auto plate = image.getPixelAt (3, 12);
    EXPECT_NEAR (plate.getAlpha(), 0xBF, 1);
    // The alpha was checked above; making the pixel opaque leaves just the colour to compare.
    EXPECT_LE (channelDistance (plate.withAlpha ((juce::uint8) 0xFF), Colors::MONO_800), 2);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the plate's rounded corner";
    // 0xBF is 191, and 191 / 255 is about 0.749, hence the tolerance around 0.75.
    EXPECT_NEAR (mReadout.getAlpha(), 0.75f, 0.005f) << "kept as a byte";

    mReadout.mDrawBackground = false;
    mReadout.repaint();
    const auto bare = mReadout.createComponentSnapshot (mReadout.getLocalBounds(), true, 1.0f);
    // The same pixel that showed the plate is now empty, so a disabled read-out without a
    // background leaves what is behind it visible.
    EXPECT_EQ (bare.getPixelAt (3, 12).getAlpha(), 0);
}
}
}
