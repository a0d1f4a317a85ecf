#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing functions of the widget kit, shared by the look-and-feel, the knob skins, labels and
    read-outs and the panels of the editor: an inner shadow, the backplate and dark fill of popup
    panels, a conic gradient, a fading divider, note names with music signs, a crescent and the
    scroll-bar style of scrolling lists. They keep no state; message thread, inside paint calls,
    except the text functions, which any thread may call. */
namespace QRVGraphicHelpers
{
    /** A soft shadow inside the path, cast by a frame around it, as `juce::DropShadow` draws it. */
    void drawInnerShadow (juce::Graphics& g, juce::Path path, juce::Colour colour, int radius, juce::Point<int> offset);

    /** A rounded panel: a vertical MONO_500 to MONO_700 fill and a 1-pixel MONO_400 to MONO_600
        outline. The flag has no effect. */
    void paintPopupPanelBackplate (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, bool unused = false);

    /** A rounded MONO_900 panel whose top 8 pixels are shaded. */
    void paintPopupDarkFill (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize);

    /** Fills the area with the gradient's colours running once around its centre, clockwise from
        the left; a rotation of 1.25 turns it a whole turn. One arc tangent per pixel: for small
        areas only. */
    void fillAngleGradient (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<int> area, float rotation);

    /** A horizontal line that fades from the edge colour at both ends to the centre colour
        between 40 % and 60 % of its length. */
    void drawHorizontalDividerLine (juce::Graphics& g, float y, float startX, float endX, const juce::Colour& edgeColour,
                                    const juce::Colour& centreColour, float thickness);

    /** The text in the font and colour, with every sharp and flat sign set in the music-sign
        typeface at two thirds of the font's height, since the interface fonts have no such
        glyphs. */
    juce::AttributedString escapeMusicalNotes (const juce::String& text, const juce::Font& font, const juce::Colour& colour);

    /** The text with every musical sharp, flat, double-sharp and double-flat sign replaced by "#",
        "b", "##" and "bb", for places whose font has no such glyphs (host parameter text, a text
        field being edited). Text without them comes back unchanged. */
    juce::String getEscapedMusicNoteString (const juce::String& text);

    /** The region between the right halves of an ellipse (horizontal radius `innerRadiusX`) and
        a circle (`radius`), both centred on the origin, rotated by `angle` (radians) and moved to
        the centre. Its thickness at the middle is radius - innerRadiusX. */
    juce::Path createCrescent (float centreX, float centreY, float innerRadiusX, float radius, float angle);

    /** The vertical scroll bar of scrolling lists: 4 pixels, a MONO_400 thumb on MONO_100. */
    void setPresetScrollBarStyle (juce::Viewport& viewport);
}
