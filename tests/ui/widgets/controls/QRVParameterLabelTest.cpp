/*
 * Checks a parameter label through three results: the text it shows, the parameter's value, and
 * the begin, value and end events recorded by a listener on the processor. The fixture places the
 * label, a second component and a window around one processor, and tests that need a parameter
 * bind the label first. Editing tests open the editor with a click, type into it, then end it with
 * a key or a click elsewhere. Where the pointer is at that moment decides whether the label
 * returns to its name or its value. Other tests skip the editor and ask for a display type
 * directly.
 */
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVParameterLabel.h"

#include <gtest/gtest.h>

// The parameter label of a whole instance in a real window, driven by mouse and key events through
// the window's peer: its name and value texts, typed values through the parameter's own text
// conversion inside one gesture (Return, or a click elsewhere), Escape writing nothing, lock
// brackets, modulated values, the random amount's rounding and the unbound label.

namespace QRVParameterLabelTest
{
namespace
{
using namespace QRVViewTestSupport;
using Type = QRVParameterLabel::DisplayValueType;

using HostRecord = QRVHostRecord;

/** A key as the window system delivers it, to the component that has the keyboard focus. */
void press (juce::Component& component, const juce::KeyPress& key)
{
    // The component only selects the window. The peer routes the key by keyboard focus, so an
    // editor without focus would never see it.
    component.getTopLevelComponent()->getPeer()->handleKeyPress (key);
}

/** Return or Escape, which the editor hands on from the message loop; waits for the editor to go. */
void commitWith (QRVParameterLabel& label, const juce::KeyPress& key)
{
    // An editor must be open here, because it is dereferenced to find the window.
    press (*label.getCurrentTextEditor(), key);
    // The label is asked again on each pass, since a reference to the old editor is no longer
    // valid once it has closed.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }));
}

/** JUCE asks the display where the pointer is: the display's pointer goes there too. */
void hover (juce::Component& component, juce::Point<int> position)
{
    // The display's pointer moves first, in screen coordinates, so code that asks for its position
    // while handling the move event already finds it over the component.
    juce::Desktop::setMousePosition (component.localPointToGlobal (position));
    moveTo (component, position);
}

// The counterpart of hover: the pointer goes 50 pixels left of and above the window's corner, so
// the label no longer counts as hovered when it next chooses its text.
void leave (juce::Component& component)
{
    juce::Desktop::setMousePosition (component.getTopLevelComponent()->localPointToGlobal (juce::Point<int> (-50, -50)));
    moveAway (component);
}

// Sends one key press per character. The character is passed both as key code and as text, because
// a text editor inserts the text character.
void type (juce::Component& component, const juce::String& text)
{
    for (const auto character : text)
        press (component, juce::KeyPress ((int) character, {}, character));
}

class ParameterLabel : public ::testing::Test
{
protected:
    // The label spans x 20 to 140 and the second component starts at 200, so a click on one can't
    // land on the other.
    ParameterLabel()
    {
        mScene.setSize (300, 80);
        mLabel.setBounds (20, 20, 120, 24);
        mElsewhere.setBounds (200, 20, 60, 24);
        mScene.addAndMakeVisible (mLabel);
        mScene.addAndMakeVisible (mElsewhere);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
        mProcessor.addListener (&mHost);
    }

    // The host record is declared after the processor and so is destroyed before it. Without
    // removing the listener here, the processor would be left with a dangling pointer. The window
    // goes next, while the scene it shows still exists.
    ~ParameterLabel() override
    {
        mProcessor.removeListener (&mHost);
        mWindow.reset();
    }

    // The index must belong to an existing parameter, since the result is dereferenced.
    QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }
    QRVParameter& morph() { return parameter (QRVParameters::MORPH_INDEX); }

    /** A click on the label, which opens its editor with the keyboard focus. */
    juce::TextEditor& openEditor()
    {
        // The pointer is placed before the click and stays there, so a later commit finds the
        // label hovered unless the test calls leave() or hovers something else.
        hover (mLabel, { 60, 12 });
        click (mLabel, { 60, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        auto* editor = mLabel.getCurrentTextEditor();
        EXPECT_NE (editor, nullptr);
        if (editor != nullptr)
        {
            // Typed keys follow the focus, so this has to hold before type() or commitWith() can
            // reach the editor.
            EXPECT_TRUE (editor->hasKeyboardFocus (false));
        }
        return *editor;
    }

    // Writes only the session property and sends no message. A label that is already bound keeps
    // its old text until the parameter announces the change or update() is called.
    void lock (const QRVParameter& locked)
    {
        mProcessor.getSessionInfo()->mSessionValueTree.setProperty ("PARAM_LOCK_" + locked.getParameterID(), true, nullptr);
    }

    // Declaration order matters: the data home exists before the processor is built and outlives
    // it, and the label is destroyed before the processor it was given.
    QRVTemporaryDataHome mDataHome;
    TiravoAudioProcessor mProcessor;
    HostRecord mHost { 2 };
    juce::Component mScene, mElsewhere;
    QRVParameterLabel mLabel { &mProcessor };
    std::unique_ptr<QRVTestWindow> mWindow;
};

TEST_F (ParameterLabel, ItIsEditedOnASingleClickAndWantsNoFocusOfItsOwn)
{
    EXPECT_TRUE (mLabel.isEditableOnSingleClick());
    EXPECT_FALSE (mLabel.isEditableOnDoubleClick());
    // Keeping changes on focus loss is what lets a click elsewhere commit the typed text.
    EXPECT_FALSE (mLabel.doesLossOfFocusDiscardChanges());
    EXPECT_FALSE (mLabel.getWantsKeyboardFocus());
    // 36 is JUCE's centred flag: 4 for horizontally centred plus 32 for vertically centred.
    EXPECT_EQ (mLabel.getJustificationType().getFlags(), 36);
    EXPECT_EQ (mLabel.getParameterIndex(), -1);
    EXPECT_FALSE (mLabel.isListeningToParameter());
    EXPECT_EQ (mLabel.mDisplayValueType, Type::Name);
    EXPECT_EQ (mLabel.mForcedDisplayValueType, Type::Value);
}

TEST_F (ParameterLabel, ItShowsTheNameOrTheValueAndRefreshesInTheTypeLastShown)
{
    morph().setValueNotifyingHost (0.3f);
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    EXPECT_EQ (mLabel.getText(), "Morph");

    // The requested type is remembered, so the value change below refreshes as a value without
    // another update() call. The -1 stands for no modulator.
    mLabel.update (Type::Value, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "30%");
    morph().setValueNotifyingHost (0.75f);
    EXPECT_EQ (mLabel.getText(), "75%") << "the refresh keeps showing the value";

    mLabel.mCustomName = "Position";
    mLabel.update (Type::Name, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "Position");
    morph().setValueNotifyingHost (0.5f);
    EXPECT_EQ (mLabel.getText(), "Position");

    mLabel.update ((Type) 9, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "Position") << "an unknown type shows the name";
    mLabel.update (Type::ValueWithModulation, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "Position") << "no modulator: the name";

    // The forced type overrides the requested one: Name is asked for, but the default forced type,
    // Value, gives "50%" for 0.5 and is also the type remembered.
    mLabel.mForceDisplayValueType = true;
    mLabel.update (Type::Name, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "50%");
    EXPECT_EQ (mLabel.mDisplayValueType, Type::Value);
}

TEST_F (ParameterLabel, TypedTextGoesThroughTheParametersConversionInsideOneGesture)
{
    struct Case { int index; const char* typed; const char* events; const char* shownWhileHovered; };
    // The same kind of text converts differently per parameter: "25" becomes 0.25 for morph, while
    // "-10 %" becomes 0.40 for the offset. "250" is limited to 1.00.
    const Case cases[] {
        { QRVParameters::MORPH_INDEX, "25", "begin 3,value 3 0.25,end 3", "25%" },
        { QRVParameters::OFFSET_INDEX, "-10 %", "begin 4,value 4 0.40,end 4", "-10%" },
        { QRVParameters::MORPH_INDEX, "250", "begin 3,value 3 1.00,end 3", "100%" },
        // Text that reads as no number keeps the value, still inside a gesture.
        { QRVParameters::MORPH_INDEX, "loud", "begin 3,value 3 0.00,end 3", "0%" },
    };

    for (const auto& c : cases)
    {
        // Morph starts at 0, so the unreadable text "loud" must report 0.00 again, the value it
        // already had.
        parameter (c.index).setValueNotifyingHost (c.index == QRVParameters::MORPH_INDEX ? 0.0f : 0.5f);
        mLabel.connectToParameter (c.index);
        // Setting the start value notifies the host as well, so the record is emptied to leave
        // only the events of the edit.
        mHost.mEvents.clear();

        auto& editor = openEditor();
        // The editor opens holding the label's text, and typing replaces it, so afterwards it
        // contains exactly the typed characters.
        type (editor, c.typed);
        EXPECT_EQ (editor.getText(), c.typed);
        EXPECT_TRUE (mHost.mEvents.isEmpty()) << "typing writes nothing";
        commitWith (mLabel, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (mHost.mEvents.joinIntoString (","), c.events) << c.typed;
        EXPECT_EQ (mLabel.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (mLabel.getText(), c.shownWhileHovered) << "the pointer is still over the label";
    }

    // Committed with the pointer elsewhere, the label shows the name.
    auto& editor = openEditor();
    type (editor, "60");
    // The pointer has to leave before the commit, because the label picks name or value when the
    // editor closes.
    leave (mLabel);
    commitWith (mLabel, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (mLabel.getText(), "Morph");
    EXPECT_FLOAT_EQ (morph().getValue(), 0.6f);
}

TEST_F (ParameterLabel, EscapeClosesTheEditorWithoutWriting)
{
    morph().setValueNotifyingHost (0.2f);
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    mHost.mEvents.clear();

    auto& editor = openEditor();
    type (editor, "90");
    leave (mLabel);
    commitWith (mLabel, juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_EQ (mLabel.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (mHost.mEvents.isEmpty());
    EXPECT_FLOAT_EQ (morph().getValue(), 0.2f);
    EXPECT_EQ (mLabel.getText(), "Morph");
}

TEST_F (ParameterLabel, AClickElsewhereWritesTheTypedValueAsReturnDoes)
{
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    mHost.mEvents.clear();

    auto& editor = openEditor();
    type (editor, "40");
    hover (mElsewhere, { 30, 12 });
    // No message loop wait is needed here: the editor is already gone when the click returns,
    // unlike with Return or Escape.
    click (mElsewhere, { 30, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

    EXPECT_EQ (mLabel.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (mHost.mEvents.joinIntoString (","), "begin 3,value 3 0.40,end 3");
    EXPECT_EQ (mLabel.getText(), "Morph") << "the pointer left for the other component";
}

TEST_F (ParameterLabel, TheEditorIsCentredInTheLabelsFontOnADarkPill)
{
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    auto& editor = openEditor();
    EXPECT_EQ (editor.getJustificationType().getFlags(), 36);
    EXPECT_EQ (editor.getFont(), mLabel.getFont());
    EXPECT_EQ (editor.getText(), "Morph");

    // The snapshot covers the label's bounds within the scene, so pixel (0, 0) is the label's own
    // corner. The scene paints nothing behind it, and a rounded corner therefore stays fully
    // transparent.
    const auto image = mScene.createComponentSnapshot (mLabel.getBounds(), true, 1.0f);
    QRVScreenshots::save (image, "QRVParameterLabel_editing");
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the pill's corner";
    EXPECT_LE (channelDistance (image.getPixelAt (8, 18), QRVInterfaceDefines::Colors::MONO_800), 2);
    // Closes the editor before the fixture is taken down.
    commitWith (mLabel, juce::KeyPress (juce::KeyPress::escapeKey));
}

TEST_F (ParameterLabel, ALockedParameterBracketsItsNameAndValueButNotItsModulation)
{
    morph().setValueNotifyingHost (0.5f);
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    lock (morph());
    EXPECT_EQ (mLabel.getText(), "Morph") << "nothing told the label yet";

    morph().sendLockStateChangedMessage();
    EXPECT_EQ (mLabel.getText(), "[Morph]");
    mLabel.update (Type::Value, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "[50%]");
    mLabel.update (Type::ValueWithModulation, 0, 1.0f);
    EXPECT_EQ (mLabel.getText(), "50%");

    // Another parameter's lock is not this label's.
    QRVParameterLabel other (&mProcessor);
    other.connectToParameter (QRVParameters::PINCH_INDEX);
    EXPECT_EQ (other.getText(), "Pinch");
}

TEST_F (ParameterLabel, ModulatedValuesAddTheAmountAndStayInsideTheRange)
{
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    auto* modulation = mProcessor.getModulationManager();

    // Morph's modulation channels start at -1 of the effect's node: modulator 5 lands on channel 4,
    // where nothing is connected, so its amount counts.
    constexpr int modulator = 5;
    struct Case { float value, amount; Type type; float factor; const char* shown; };
    // The sum is limited to 0 to 1, and only the scaled type uses the factor: 0.9 + 0.3 stops at
    // 100%, 0.5 + 0.3 gives 80% despite the factor 0.5, 0.5 + 0.3 x 0.5 gives 65%, and 0.2 - 0.5
    // stops at 0%.
    const Case cases[] {
        { 0.9f, 0.3f, Type::ValueWithModulation, 1.0f, "100%" },
        { 0.5f, 0.3f, Type::ValueWithModulation, 0.5f, "80%" },
        { 0.5f, 0.3f, Type::ValueWithScaledModulation, 0.5f, "65%" },
        { 0.2f, -0.5f, Type::ValueWithModulation, 1.0f, "0%" },
    };

    for (const auto& c : cases)
    {
        morph().setValueNotifyingHost (c.value);
        modulation->setModulationAmount (QRVParameters::MORPH_INDEX, modulator, c.amount);
        mLabel.update (c.type, modulator, c.factor);
        EXPECT_EQ (mLabel.getText(), c.shown) << c.value << " + " << c.amount;
    }

    // Modulator 1 lands on channel 0, which the audio input feeds: a connection there means a depth
    // link, and the depth range counts instead of the amount.
    const auto& info = morph().getParamInfo();
    auto& nodeTree = mProcessor.getParameterManagerInterface()->getNodeValueTree (info.nodeID);
    morph().setValueNotifyingHost (0.5f);
    modulation->setModulationAmount (QRVParameters::MORPH_INDEX, 1, 0.4f);
    // The two candidates differ on purpose: the depth range gives 0.5 + 0.2 = 70%, whereas the
    // amount would give 90%.
    nodeTree.setProperty (info.getModIdentifier (QRVParamInfo::DepthModRange, 1), 0.2, nullptr);
    mLabel.update (Type::ValueWithModulation, 1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "70%");
}

TEST_F (ParameterLabel, TheRandomAmountRoundsAHalfUpAndWaitsForASource)
{
    mLabel.connectToParameter (QRVParameters::MORPH_INDEX);
    mLabel.update (Type::RandomAmount, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "Morph") << "no source: the text stays";

    QRVParameterLabel source (&mProcessor);
    source.connectToParameter (QRVParameters::WET_DRY_INDEX);
    mLabel.mRandomAmountSource = &source;

    struct Case { float value; const char* shown; };
    // The percentage comes from the source label's parameter, not from morph: 0.125 is 12.5% and
    // shows as 13%, while 0.994 is 99.4% and shows as 99%.
    for (const auto& c : { Case { 0.125f, "13% Random" }, Case { 0.0f, "0% Random" }, Case { 0.135f, "14% Random" },
                           Case { 0.994f, "99% Random" }, Case { 1.0f, "100% Random" } })
    {
        parameter (QRVParameters::WET_DRY_INDEX).setValueNotifyingHost (c.value);
        mLabel.update (Type::RandomAmount, -1, 1.0f);
        EXPECT_EQ (mLabel.getText(), c.shown) << c.value;
    }

    // Locks the label's own parameter, whose brackets must not appear around the random amount.
    lock (morph());
    mLabel.update (Type::RandomAmount, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "100% Random") << "not bracketed";
}

TEST_F (ParameterLabel, AnUnboundLabelShowsItsCustomNameAndItsEditorWritesNothing)
{
    mLabel.update (Type::Value, -1, 1.0f);
    EXPECT_EQ (mLabel.getText(), "");

    mLabel.mCustomName = "Amount";
    mLabel.update (Type::ValueWithModulation, 0, 1.0f);
    EXPECT_EQ (mLabel.getText(), "Amount");

    // An editor opens even without a parameter. The typed "50" is dropped on Return and the custom
    // name comes back.
    auto& editor = openEditor();
    type (editor, "50");
    leave (mLabel);
    commitWith (mLabel, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (mLabel.getText(), "Amount");
    EXPECT_TRUE (mHost.mEvents.isEmpty());
}
}
}
