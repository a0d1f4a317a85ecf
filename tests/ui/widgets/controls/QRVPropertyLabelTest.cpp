/*
 * Checks a label bound to one property of a node's value tree in both directions: tree changes
 * must appear as text, and typed text must reach the tree. The fixture shows the label in a
 * window, and edit() runs a whole edit from click to closed editor. The letter case is set before
 * the binding or edit it should affect, since it shapes both the shown and the stored text.
 */
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVPropertyLabel.h"

#include <gtest/gtest.h>

// The property label of a whole instance in a real window: the property shown in its letter case,
// typed text written back as a string in that case on Return, nothing written on Escape, and
// changes from elsewhere shown.

namespace QRVPropertyLabelTest
{
namespace
{
using namespace QRVViewTestSupport;

// The tests and the label share this identifier, so both work on the same tree entry.
const juce::Identifier property { "PathName" };

void press (juce::Component& component, const juce::KeyPress& key)
{
    // The peer delivers the key to whatever has the focus; the component only identifies the
    // window.
    component.getTopLevelComponent()->getPeer()->handleKeyPress (key);
}

class PropertyLabel : public ::testing::Test
{
protected:
    PropertyLabel()
    {
        mScene.setSize (200, 60);
        mLabel.setBounds (20, 20, 120, 24);
        mScene.addAndMakeVisible (mLabel);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    // The window goes first, while the scene and label it shows still exist.
    ~PropertyLabel() override { mWindow.reset(); }

    juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }

    /** Opens the editor with a click, types, and ends with the key; waits for the editor to go. */
    void edit (const juce::String& text, const juce::KeyPress& key)
    {
        click (mLabel, { 60, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        auto* editor = mLabel.getCurrentTextEditor();
        // A failed assertion returns from edit() only; the calling test carries on.
        ASSERT_NE (editor, nullptr);
        for (const auto character : text)
            press (*editor, juce::KeyPress ((int) character, {}, character));
        press (*editor, key);
        EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mLabel.getCurrentTextEditor() == nullptr; }));
    }

    QRVTemporaryDataHome mDataHome;
    TiravoAudioProcessor mProcessor;
    juce::Component mScene;
    QRVPropertyLabel mLabel { &mProcessor };
    std::unique_ptr<QRVTestWindow> mWindow;
};

TEST_F (PropertyLabel, ThePropertyIsShownAndWrittenInTheLabelsLetterCase)
{
    EXPECT_TRUE (mLabel.isEditableOnSingleClick());
    EXPECT_FALSE (mLabel.isEditableOnDoubleClick());
    EXPECT_FALSE (mLabel.doesLossOfFocusDiscardChanges());

    nodeTree().setProperty (property, "low cut db", nullptr);
    // Case 4 capitalises each word here and writes "db" as "dB". It is set before binding so that
    // the first text shown already follows it.
    mLabel.mTextCase = 4;
    mLabel.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
    EXPECT_EQ (mLabel.getText(), "Low Cut dB");

    nodeTree().setProperty (property, 42, nullptr);
    EXPECT_EQ (mLabel.getText(), "42") << "any value as text";

    // Case 2 gives capitals. The property holds the integer 42 at this point, so the checks below
    // also show that an edit replaces it with a string.
    mLabel.mTextCase = 2;
    edit ("air band", juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (mLabel.getText(), "AIR BAND");
    EXPECT_TRUE (nodeTree()[property].isString());
    EXPECT_EQ (nodeTree()[property].toString(), "AIR BAND");
}

TEST_F (PropertyLabel, EscapeWritesNothing)
{
    nodeTree().setProperty (property, "Mid", nullptr);
    mLabel.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);

    // Both the label and the tree must keep "Mid", so the typed text is dropped rather than merely
    // hidden.
    edit ("Side", juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (mLabel.getText(), "Mid");
    EXPECT_EQ (nodeTree()[property].toString(), "Mid");
}
}
}
