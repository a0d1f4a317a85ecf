#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The outline the two slanted distortion tabs share, mirrored, and their two ways of painting
    it. Message thread, inside paint calls. */
namespace QRVDistortionTabPainting
{
    /** One pixel inside a w x h button: a straight inner side and a curved outer one that starts
        at the bottom corner and meets the top edge four tenths across. The left tab's curve is on
        its left (`curveOnLeft`), the right tab's on its right. */
    juce::Path createOutline (int width, int height, bool curveOnLeft);

    /** Filled, then stroked 2 pixels wide (mitred joints, butt ends), in one colour. */
    void fillThenStroke (juce::Graphics& g, const juce::Path& outline, juce::Colour colour);
    /** Stroked 2 pixels wide, then filled, in one colour. */
    void strokeThenFill (juce::Graphics& g, const juce::Path& outline, juce::Colour colour);
}
