/*
 * Renders a label into an image and judges it by the pixels, so the checks hold whatever the label
 * reports about itself. The fixture places one label in a scene inside a test window, and Google
 * Test builds a new fixture for each test, so changed fields and an open editor don't carry over.
 * The drawing tests set the text and public fields, take a snapshot, then ask inkColumns where the
 * ink lies or inkColour which colour it has. Pointer tests go through hover and leave, which keep
 * the display's pointer and the component's mouse events in step.
 */
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVLabel.h"

#include <gtest/gtest.h>

// The plain label in a real window: where its text lands with and without removed substrings,
// its colour, darkened on hover only while enabled, the prefix in its own colour and upper case,
// nothing drawn under an open editor, and the editor's colours and place.

namespace QRVLabelTest
{
namespace
{
namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;
using namespace QRVViewTestSupport;

/** The columns that hold ink (any alpha), as [first, last]; empty when none. */
juce::Range<int> inkColumns (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                // Set once, at the leftmost inked column, while last moves on with each inked
                // column. The returned end is therefore the last inked column itself, not one past
                // it.
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel settles the column; this leaves only the inner loop.
                break;
            }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last);
}

/** JUCE asks the display where the pointer is: the display's pointer goes there too. */
void hover (juce::Component& component, juce::Point<int> position)
{
    juce::Desktop::setMousePosition (component.localPointToGlobal (position));
    moveTo (component, position);
}

// The target lies 50 pixels left of and above the top-level component, so it is outside the label
// wherever that sits in the scene.
void leave (juce::Component& component)
{
    juce::Desktop::setMousePosition (component.getTopLevelComponent()->localPointToGlobal (juce::Point<int> (-50, -50)));
    moveAway (component);
}

/** The most opaque pixel's colour: the text colour where a glyph covers a whole pixel. */
juce::Colour inkColour (const juce::Image& image, juce::Rectangle<int> region)
{
    // A region without ink returns this transparent black. The strict comparison below keeps the
    // first pixel found among equally opaque ones, so a region should hold text of one colour
    // only.
    juce::Colour found = juce::Colours::transparentBlack;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > found.getAlpha())
                found = image.getPixelAt (x, y);
    return found;
}

class Label : public ::testing::Test
{
protected:
    Label()
    {
        mScene.setSize (300, 80);
        mLabel.setBounds (20, 20, 200, 40);
        mLabel.setFont (Fonts::INTERTEXT_SM().withPointHeight (28.0f));
        mScene.addAndMakeVisible (mLabel);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    ~Label() override
    {
        // The window goes first, while the scene it was given still exists.
        mWindow.reset();
    }

    // At scale 1 an image pixel is a label pixel, so the tests can use the label's local
    // coordinates directly.
    juce::Image snapshot() { return mLabel.createComponentSnapshot (mLabel.getLocalBounds(), true, 1.0f); }

    juce::Component mScene;
    QRVLabel mLabel { nullptr };
    std::unique_ptr<QRVTestWindow> mWindow;
};

TEST_F (Label, TheConstructorSetsFontColourJustificationAndItsOwnLook)
{
    const QRVLabel label (nullptr);
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.getName(), "");
    EXPECT_EQ (label.getFont(), Fonts::INTERTEXT_SM());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), Colors::MONO_400);
    EXPECT_EQ (label.mTextColour, Colors::MONO_400);
    EXPECT_EQ (label.mPrefixColour, juce::Colours::transparentBlack);
    // 36 is JUCE's centred: horizontallyCentred (4) plus verticallyCentred (32).
    EXPECT_EQ (label.getJustificationType().getFlags(), 36);
    EXPECT_EQ (&label.getLookAndFeel(), &label.mLabelLookAndFeel);
    EXPECT_NE (label.getCachedComponentImage(), nullptr) << "buffered to an image";
}

TEST_F (Label, RemovedSubstringsTrimTheTextWhileWithoutThemSpacesStay)
{
    mLabel.setJustificationType (juce::Justification::centredLeft);
    mLabel.setText ("      Hi", juce::dontSendNotification);
    const auto asStored = inkColumns (snapshot());

    // The text holds no "#", so nothing is removed: a non-empty list is enough to trim the six
    // spaces.
    mLabel.mStringsToRemove = { "#" };
    mLabel.repaint();
    const auto trimmed = inkColumns (snapshot());

    // An empty range starts at 0 and would pass the left-edge check below, so both must hold ink
    // first.
    ASSERT_FALSE (asStored.isEmpty());
    ASSERT_FALSE (trimmed.isEmpty());
    EXPECT_LE (trimmed.getStart(), 2) << "trimmed text starts at the left edge";
    EXPECT_GE (asStored.getStart(), trimmed.getStart() + 20) << "six spaces drawn before it";

    // Each entry is removed everywhere, case-sensitively; the remains are trimmed.
    mLabel.setText ("LP  Lo Cut LP", juce::dontSendNotification);
    // Taking out "LP" leaves "  Lo Cut "; "lo" does not match "Lo", and trimming gives "Lo Cut".
    mLabel.mStringsToRemove = { "LP", "lo" };
    // Centring exposes a leftover space on either side, as it would shift the ink away from the
    // reference's columns.
    mLabel.setJustificationType (juce::Justification::centred);
    mLabel.repaint();
    const auto removed = inkColumns (snapshot());

    // Has no removal list and keeps the constructor's centred justification, so equal size and
    // font must give equal columns.
    QRVLabel reference (nullptr);
    reference.setBounds (mLabel.getBounds());
    reference.setFont (mLabel.getFont());
    reference.setText ("Lo Cut", juce::dontSendNotification);
    EXPECT_EQ (removed, inkColumns (reference.createComponentSnapshot (reference.getLocalBounds(), true, 1.0f)));
}

TEST_F (Label, HoverDarkensTheTextOnlyWhenAskedAndEnabled)
{
    mLabel.setText ("HHH", juce::dontSendNotification);
    // 80 by 30 pixels around the label's centre (100, 20), where the centred text lies.
    const auto middle = juce::Rectangle<int> (60, 5, 80, 30);
    EXPECT_EQ (inkColour (snapshot(), middle), Colors::MONO_400);

    hover (mLabel, { 100, 20 });
    mLabel.repaint();
    EXPECT_EQ (inkColour (snapshot(), middle), Colors::MONO_400) << "not asked to darken";

    mLabel.mDarkenOnHover = true;
    mLabel.repaint();
    // MONO_400 (111, 120, 138) with each channel over 1.4, truncated.
    EXPECT_EQ (inkColour (snapshot(), middle), juce::Colour (79, 85, 98));

    // Only the parent is disabled, and the pointer stays over the label: JUCE's isEnabled() is
    // false for a child of a disabled parent.
    mScene.setEnabled (false);
    mLabel.repaint();
    EXPECT_EQ (inkColour (snapshot(), middle), Colors::MONO_400) << "a disabled parent keeps the colour";

    // Enabled again before the pointer leaves, so the last check depends on the pointer alone,
    // with mDarkenOnHover still set.
    mScene.setEnabled (true);
    leave (mLabel);
    mLabel.repaint();
    EXPECT_EQ (inkColour (snapshot(), middle), Colors::MONO_400);
}

TEST_F (Label, APrefixIsDrawnBeforeTheTextInItsColourAndUpperCaseIsStoredBack)
{
    mLabel.setJustificationType (juce::Justification::centredLeft);
    mLabel.setText ("HH", juce::dontSendNotification);
    mLabel.mTextColour = Colors::PURPS_200;
    mLabel.mPrefixText = "lfo";
    mLabel.mPrefixColour = Colors::ORANGE_100;
    mLabel.mUpperCase = true;
    mLabel.repaint();
    const auto image = snapshot();

    // Read after the snapshot, since the prefix was assigned in lower case and the label has to
    // have painted by now.
    EXPECT_EQ (mLabel.mPrefixText, "LFO");
    const auto ink = inkColumns (image);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_LE (ink.getStart(), 3);
    EXPECT_EQ (inkColour (image, { 0, 0, 20, 40 }), Colors::ORANGE_100);
    // The range ends on the last inked column, so starting 15 before it with width 16 includes it:
    // an end of 80 gives columns 65 to 80.
    EXPECT_EQ (inkColour (image, { ink.getEnd() - 15, 0, 16, 40 }), Colors::PURPS_200);
    QRVScreenshots::save (image, "QRVLabel_prefix");
}

TEST_F (Label, AnOpenEditorHidesTheTextAndTakesTheLabelsPlaceAndColours)
{
    mLabel.setText ("HH", juce::dontSendNotification);
    // Set before showEditor(), which creates the editor whose colours are checked below.
    mLabel.mLabelLookAndFeel.mShowBackground = false;
    mLabel.showEditor();
    auto* editor = mLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getBounds(), mLabel.getLocalBounds());
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), Colors::MONO_000);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId), Colors::MONO_000);
    EXPECT_EQ (editor->getFont(), mLabel.getFont());
    EXPECT_EQ (editor->getLeftIndent(), 0);
    EXPECT_EQ (editor->getTopIndent(), 0);
    EXPECT_FALSE (editor->isPopupMenuEnabled());

    // Only the label's own painting: its text is gone while the editor shows it.
    juce::Image own (juce::Image::ARGB, mLabel.getWidth(), mLabel.getHeight(), true);
    {
        // The inner scope destroys the graphics context before the image's pixels are read.
        juce::Graphics g (own);
        // Calling paint() directly leaves out child components; snapshot() would also draw the
        // editor and its text.
        mLabel.paint (g);
    }
    EXPECT_TRUE (inkColumns (own).isEmpty());

    mLabel.setSize (150, 30);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 150, 30));
    // Discards the editor's contents and deletes it, so the editor pointer must not be used after
    // this.
    mLabel.hideEditor (true);
}
}
}
