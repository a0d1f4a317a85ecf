#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/lookandfeel/QRVLookAndFeel.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVTextEditor.h"

#include <gtest/gtest.h>

// The single-line text field in a real window, driven by mouse and key events through the
// window's peer: it takes the keyboard only after a press into it, selects its text then, gives
// the keyboard up on Return, Escape, a press on another control or anywhere else, and listens to
// presses on the whole desktop exactly while that can matter. Its shadow follows the pill.

namespace QRVTextEditorTest
{
namespace
{
using namespace QRVViewTestSupport;
namespace Colors = QRVInterfaceDefines::Colors;

const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };

void pressKey (juce::Component& anyInWindow, const juce::KeyPress& key)
{
    anyInWindow.getTopLevelComponent()->getPeer()->handleKeyPress (key);
}

void type (juce::Component& anyInWindow, const juce::String& text)
{
    for (const auto character : text)
        pressKey (anyInWindow, juce::KeyPress ((int) character, {}, character));
}

/** Counts the presses that reach it. */
class PressCounter : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++mPresses; }
    int mPresses = 0;
};

class TextEditorField : public ::testing::Test
{
protected:
    TextEditorField()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&mLookAndFeel);
        mScene.setSize (320, 80);
        mField = std::make_unique<QRVTextEditor> (&mLocator);
        mField->setBounds (20, 20, 160, 28);
        mOther.setBounds (200, 20, 60, 28);
        mOther.setWantsKeyboardFocus (true);
        mBackground.setBounds (0, 60, 320, 20);
        mScene.addAndMakeVisible (*mField);
        mScene.addAndMakeVisible (mOther);
        mScene.addAndMakeVisible (mBackground);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    ~TextEditorField() override
    {
        mWindow.reset();
        mField.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::TextEditor& editor() { return mField->mTextEditor; }
    bool fieldHasFocus() { return editor().hasKeyboardFocus (true); }

    void pressIntoField() { click (*mField, { 80, 14 }, left); }

    /** Waits for the key, which the editor hands on from the message loop, to take effect. */
    void endWith (int keyCode)
    {
        pressKey (mScene, juce::KeyPress (keyCode));
        EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return ! fieldHasFocus(); }));
    }

    QRVLookAndFeel mLookAndFeel;
    QRVTestLocator mLocator;
    juce::Component mScene;
    std::unique_ptr<QRVTextEditor> mField;
    juce::TextButton mOther { "Other" };
    PressCounter mBackground;
    std::unique_ptr<QRVTestWindow> mWindow;
};

//==============================================================================
TEST_F (TextEditorField, ItIsACentredSingleLineFieldThatWantsNoKeyboardAtFirst)
{
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 0, 160, 28));
    EXPECT_EQ (editor().findColour (juce::TextEditor::textColourId), Colors::MONO_400);
    EXPECT_EQ (editor().getJustificationType().getFlags(), 36);
    EXPECT_EQ (editor().getFont(), QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    EXPECT_FALSE (editor().isMultiLine());
    EXPECT_FALSE (editor().getWantsKeyboardFocus());
    EXPECT_EQ (editor().getLeftIndent(), 0);
    EXPECT_EQ (editor().getTopIndent(), 0);
    EXPECT_TRUE (mField->mComponentShadow->isShadowEnabled());
    EXPECT_NE (mField->getCachedComponentImage(), nullptr) << "buffered to an image";
    EXPECT_FALSE (mField->isListeningToDesktop());

    // Drawn by the house look: a MONO_000 pill.
    editor().setText ("Preset name");
    const auto image = mScene.createComponentSnapshot ({ 10, 10, 180, 48 }, true, 1.0f);
    QRVScreenshots::save (image, "QRVTextEditor");
    EXPECT_LE (channelDistance (image.getPixelAt (10 + 14, 10 + 4), Colors::MONO_000), 2) << "inside the pill";
    EXPECT_LE (channelDistance (image.getPixelAt (10 + 2, 10 + 14), Colors::MONO_000), 2) << "the pill's left end";
    EXPECT_GT (channelDistance (image.getPixelAt (10 + 1, 10 + 1), Colors::MONO_000), 40) << "outside the round corner";
}

TEST_F (TextEditorField, APressIntoTheFieldSelectsItsTextAndTypingEditsIt)
{
    editor().setText ("Untitled");

    // A press on the surrounding view or a tab gives it nothing.
    click (mScene, { 300, 5 }, left);
    EXPECT_FALSE (fieldHasFocus());
    mOther.grabKeyboardFocus();
    pressKey (mScene, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_FALSE (fieldHasFocus());

    pressIntoField();
    EXPECT_TRUE (fieldHasFocus());
    EXPECT_TRUE (editor().getWantsKeyboardFocus());
    EXPECT_TRUE (mField->isListeningToDesktop());
    EXPECT_EQ (editor().getHighlightedRegion(), juce::Range<int> (0, 8));

    type (mScene, "Bright");
    EXPECT_EQ (editor().getText(), "Bright");
}

TEST_F (TextEditorField, ReturnOrEscapeEndsEditingKeepingTheTextAndTheNextPressElsewhereStopsListening)
{
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        // The editor hears of its own new text from the message loop; let that pass before typing.
        editor().setText ({});
        qrvRunMessageLoopFor (20);
        pressIntoField();
        type (mScene, "Warm pad");
        endWith (key);

        EXPECT_EQ (editor().getText(), "Warm pad") << key;
        EXPECT_FALSE (editor().getWantsKeyboardFocus()) << key;
        EXPECT_TRUE (mField->isListeningToDesktop()) << key << ": until the next press";

        const auto pressesBefore = mBackground.mPresses;
        click (mBackground, { 100, 10 }, left);
        EXPECT_EQ (mBackground.mPresses, pressesBefore + 1) << "the press still goes where it was aimed";
        EXPECT_FALSE (mField->isListeningToDesktop()) << key;
        EXPECT_EQ (editor().getText(), "Warm pad") << key;
        EXPECT_FALSE (fieldHasFocus()) << key;
    }
}

TEST_F (TextEditorField, APressOnAnotherControlTakesTheKeyboardAway)
{
    pressIntoField();
    ASSERT_TRUE (fieldHasFocus());

    click (mOther, { 30, 14 }, left);
    EXPECT_FALSE (fieldHasFocus());
    EXPECT_TRUE (mOther.hasKeyboardFocus (false));
    EXPECT_FALSE (editor().getWantsKeyboardFocus());
    EXPECT_FALSE (mField->isListeningToDesktop());

    // And back: a second press into the field takes it again.
    pressIntoField();
    EXPECT_TRUE (fieldHasFocus());
    EXPECT_TRUE (mField->isListeningToDesktop());
}

TEST_F (TextEditorField, LosingTheFocusOtherwiseEndsEditingToo)
{
    pressIntoField();
    mOther.grabKeyboardFocus();
    EXPECT_FALSE (fieldHasFocus());
    // The editor reports the loss from the message loop.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return ! editor().getWantsKeyboardFocus(); }));
    EXPECT_TRUE (mField->isListeningToDesktop()) << "until the next press";
}

TEST_F (TextEditorField, DestroyedWhileEditingItLeavesNoDesktopListenerBehind)
{
    pressIntoField();
    ASSERT_TRUE (mField->isListeningToDesktop());
    mScene.removeChildComponent (mField.get());
    mField.reset();

    // Presses anywhere reach the desktop's listeners; a dangling one would be called here
    // (AddressSanitizer builds report it).
    click (mBackground, { 100, 10 }, left);
    click (mOther, { 30, 14 }, left);
    EXPECT_EQ (mBackground.mPresses, 1);
}

TEST_F (TextEditorField, TheShadowFollowsThePillAndIsRenderedOnlyForANewShape)
{
    const auto& renderer = mField->mComponentShadow->getRenderer();
    mScene.createComponentSnapshot (mScene.getLocalBounds(), true, 1.0f);

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, 160.0f, 28.0f, 14.0f);
    EXPECT_TRUE (renderer.getLastPath() == pill) << "corner radius half the height";
    const auto firstImage = renderer.getCachedImage();
    ASSERT_TRUE (firstImage.isValid());

    mField->setSize (160, 28);
    mField->resized();
    mScene.createComponentSnapshot (mScene.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (renderer.getCachedImage() == firstImage) << "the same size renders nothing again";

    mField->setSize (140, 20);
    mScene.createComponentSnapshot (mScene.getLocalBounds(), true, 1.0f);
    juce::Path smaller;
    smaller.addRoundedRectangle (0.0f, 0.0f, 140.0f, 20.0f, 10.0f);
    EXPECT_TRUE (renderer.getLastPath() == smaller);
    EXPECT_FALSE (renderer.getCachedImage() == firstImage);
}
}
}
