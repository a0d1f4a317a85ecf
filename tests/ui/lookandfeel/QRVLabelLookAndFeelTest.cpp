#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/QRVLabelLookAndFeel.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

// The look of a label's text editor: the MONO_800 plate, pill or with its own corner, the inner
// shadow over it, no plate at all when switched off, no outline, the editor's colours and the
// MONO_200 caret, read back from the rendered pixels.

namespace QRVLabelLookAndFeelTest
{
namespace
{
namespace Colors = QRVInterfaceDefines::Colors;
using QRVViewTestSupport::channelDistance;

/** What the look paints for an editor of the given size, into a transparent image. */
juce::Image paintEditor (QRVLabelLookAndFeel& look, int width, int height)
{
    juce::TextEditor editor;
    editor.setSize (width, height);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    look.fillTextEditorBackground (g, width, height, editor);
    look.drawTextEditorOutline (g, width, height, editor);
    return image;
}

bool isClear (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST (QRVLabelLookAndFeel, AnEditorOfOneHundredByTwentyGetsAMono800PillWithAnInnerShadow)
{
    QRVLabelLookAndFeel look (nullptr);
    const auto image = paintEditor (look, 100, 20);

    // The middle is the plate's own colour; the corners of a pill of corner 10 stay clear.
    EXPECT_LE (channelDistance (image.getPixelAt (50, 10), Colors::MONO_800), 2);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "outside a corner of size 10";
    EXPECT_EQ (image.getPixelAt (97, 17).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 0).getAlpha(), 255) << "the straight top edge begins at x = 10";
    EXPECT_GT (image.getPixelAt (0, 10).getAlpha(), 200) << "the round end is 20 high";

    // The shadow falls from the top edge into the plate (offset 1 down, radius 4): darker there
    // than the plate's middle in every channel.
    const auto top = image.getPixelAt (50, 1);
    const auto middle = image.getPixelAt (50, 10);
    EXPECT_EQ (top.getAlpha(), 255);
    EXPECT_LT (top.getRed(), middle.getRed() - 1);
    EXPECT_LT (top.getGreen(), middle.getGreen() - 1);
    EXPECT_LT (top.getBlue(), middle.getBlue() - 1);
}

TEST (QRVLabelLookAndFeel, ItsOwnCornerSizeReplacesThePill)
{
    QRVLabelLookAndFeel look (nullptr);
    look.mUseCornerRadius = true;
    look.mCornerRadius = 4.0f;
    const auto image = paintEditor (look, 100, 20);

    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255) << "inside a corner of size 4";
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_EQ (image.getPixelAt (4, 0).getAlpha(), 255);
}

TEST (QRVLabelLookAndFeel, WithoutBackgroundNothingIsDrawnButTheCaretKeepsItsColour)
{
    QRVLabelLookAndFeel look (nullptr);
    look.mShowBackground = false;
    EXPECT_TRUE (isClear (paintEditor (look, 100, 20)));

    juce::Component owner;
    const std::unique_ptr<juce::CaretComponent> caret (look.createCaretComponent (&owner));
    ASSERT_NE (caret, nullptr);
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId), Colors::MONO_200);
}

TEST (QRVLabelLookAndFeel, TheOutlineIsNeverDrawnAndEmptyEditorsPaintNothing)
{
    QRVLabelLookAndFeel look (nullptr);
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (0, 20) })
    {
        juce::TextEditor editor;
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        look.fillTextEditorBackground (g, size.x, size.y, editor);
        look.drawTextEditorOutline (g, 4, 4, editor);
        if (size.x == 0 || size.y == 0)
        {
            EXPECT_TRUE (isClear (image)) << size.toString();
        }
    }
}

TEST (QRVLabelLookAndFeel, TheEditorColoursAreSetOnTheLook)
{
    const QRVLabelLookAndFeel look (nullptr);
    EXPECT_EQ (look.findColour (juce::TextEditor::textColourId), Colors::MONO_400);
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightedTextColourId), Colors::MONO_400);
}
}
}
