#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the three flat monospaced styles share: their plate and their upper-case label. Message
    thread, inside paint calls. */
namespace QRVOskelPainting
{
    /** A plate half a pixel inside a w x h button, corners min(h/2, w/2, cornerSize): filled, then
        outlined one pixel wide. */
    void paintPlate (juce::Graphics& g, int width, int height, float cornerSize, juce::Colour fill, juce::Colour outline);

    /** The text in upper case at the top left of (9, 0, w - 18, h), shortened with an ellipsis. */
    void paintLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int height);
}
