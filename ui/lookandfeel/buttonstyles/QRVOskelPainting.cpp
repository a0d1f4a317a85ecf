/*
 * Paints a rounded, outlined plate and an upper-case label straight from the button's size,
 * keeping no state between calls.
 */
#include "ui/lookandfeel/buttonstyles/QRVOskelPainting.h"

namespace QRVOskelPainting
{
    void paintPlate (juce::Graphics& g, int width, int height, float cornerSize, juce::Colour fill, juce::Colour outline)
    {
        const juce::Rectangle<float> plate (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0));
        // The halves are integer divisions: a 100 x 25 plate asked for corners of 20 gets 12.
        const auto corner = juce::jmin ((float) (height / 2), (float) (width / 2), cornerSize);

        g.setColour (fill);
        g.fillRoundedRectangle (plate, corner);
        g.setColour (outline);
        g.drawRoundedRectangle (plate, corner, 1.0f);
    }

    void paintLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int height)
    {
        g.setColour (colour);
        g.setFont (font);
        // The 9 pixels on the left and the 18 taken off the width leave equal side margins.
        g.drawText (text.toUpperCase(), 9, 0, width - 18, height, juce::Justification::topLeft, true);
    }
}
