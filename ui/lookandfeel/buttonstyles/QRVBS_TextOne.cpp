/*
 * Draws the button text in a state colour, optionally over a rounded background. paint handles
 * vertical text itself and returns early; otherwise getTextPlacement splits the text and gives the
 * areas to draw in. Text, size and public settings are read anew at each paint, and nothing here
 * asks for a repaint when a setting changes.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOne.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_TextOne::QRVBS_TextOne (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 };
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
}

QRVBS_TextOne::~QRVBS_TextOne() = default;

juce::Colour QRVBS_TextOne::_getTextColor (bool isMouseOver, bool) const
{
    return QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);
}

QRVBS_TextOne::TextPlacement QRVBS_TextOne::getTextPlacement() const
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto text = mOwner->getButtonText();
    TextPlacement placement;

    if (text.containsChar ('\n') || text.containsChar ('\r'))
    {
        // The split is at the first line feed, and each part is then cut at its first carriage
        // return: "A\r\nB" gives "A" and "B", while "A\rB" gives "A" and an empty second line.
        const auto upToCarriageReturn = [] (const juce::String& line) { return line.upToFirstOccurrenceOf ("\r", false, false); };
        // Integer halves: a height of 25 gives two areas of 12 and leaves the last pixel row
        // unused.
        const auto half = juce::jmax (h / 2, 0);
        placement.twoLines = true;
        placement.firstLine = upToCarriageReturn (text.upToFirstOccurrenceOf ("\n", false, false));
        placement.secondLine = upToCarriageReturn (text.fromFirstOccurrenceOf ("\n", false, false));
        placement.firstArea = { 0, 0, w, half };
        placement.secondArea = { 0, half, w, half };
        return placement;
    }

    placement.firstLine = text;
    // Each margin counts twice, so a width of 100 with mMarginX 8 leaves 84; margins too wide for
    // the button give an empty area, not a negative one.
    placement.firstArea = { mMarginX, mMarginY, juce::jmax (w - 2 * mMarginX, 0), juce::jmax (h - 2 * mMarginY, 0) };
    return placement;
}

void QRVBS_TextOne::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Undoes the rotation below on either way out of paint, so later drawing with this context is
    // not turned.
    const juce::Graphics::ScopedSaveState saved (g);
    const int w = mOwner->getWidth(), h = mOwner->getHeight();

    if (mDrawBackground)
    {
        // A disabled button, or one inside a disabled parent, shows its background at alpha 191.
        const auto background = mOwner->isEnabled() ? mBackgroundColour : mBackgroundColour.withAlpha ((juce::uint8) 0xBF);
        g.setColour (background);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) juce::jmax (w, 0), (float) juce::jmax (h, 0), 4.0f);
    }

    g.setColour (_getTextColor (isMouseOver, isButtonDown));
    g.setFont (mFont);

    if (mVerticalText)
    {
        // A quarter turn anticlockwise on screen: (-h, 0, h, w) of the turned space covers the button.
        g.addTransform (juce::AffineTransform::rotation (1.5f * juce::MathConstants<float>::pi));
        g.drawText (mOwner->getButtonText(), -h, 0, h, w, mJustification, true);
        return;
    }

    const auto placement = getTextPlacement();
    g.drawText (placement.firstLine, placement.firstArea, mJustification, true);
    if (placement.twoLines)
        g.drawText (placement.secondLine, placement.secondArea, mJustification, true);
}
