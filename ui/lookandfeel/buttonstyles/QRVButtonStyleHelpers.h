#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QRVSvg;

/** What the painted button styles share: their outlines, the fill and the one-pixel rim, linear
    gradients between two points, centred text and icons drawn at their own size. Message thread,
    inside paint and resize calls. */
namespace QRVButtonStyleHelpers
{
    /** A pill half a pixel inside a w x h button: (0.5, 0.5, w - 1, h - 1), corners half its height. */
    juce::Path createPill (int width, int height);
    /** A rounded rectangle one pixel inside a w x h button with the given corner size. */
    juce::Path createInsetRoundedRectangle (int width, int height, float cornerSize);

    /** The gradient with colour `from` at (x1, y1) and `to` at (x2, y2). */
    juce::ColourGradient linear (juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2);

    void fill (juce::Graphics& g, const juce::Path& outline, const juce::ColourGradient& gradient);
    void fill (juce::Graphics& g, const juce::Path& outline, juce::Colour colour);
    /** The outline stroked one pixel wide: mitered joints, butt ends. */
    void rim (juce::Graphics& g, const juce::Path& outline, const juce::ColourGradient& gradient);
    void rim (juce::Graphics& g, const juce::Path& outline, juce::Colour colour);

    /** The text in the font and colour, centred in (0, 0, w, h), shortened with an ellipsis when
        it does not fit. */
    void drawCentredText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int height);

    /** The icon at its own size, centred on the point. */
    void paintIconCentredOn (juce::Graphics& g, const QRVSvg& icon, juce::Point<float> centre);
    /** The icon scaled to fit the area; nothing for an area without width or height (a button
        smaller than the area's margins). */
    void paintIconFittedInto (juce::Graphics& g, const QRVSvg& icon, juce::Rectangle<float> area);

    /** The width of the union of the text's glyph boxes on one line; 0 for an empty text. */
    float measureTextWidth (const juce::Font& font, const juce::String& text);
}
