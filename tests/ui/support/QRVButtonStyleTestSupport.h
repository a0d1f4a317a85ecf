#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyle.h"
#include "ui/support/QRVViewTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QRVButton;

/** What tests of the button styles share: buttons of a style, the style alone rendered in one
    state, the colour a linear gradient has at a pixel, and flat SVG shapes whose pixels are easy
    to find. Message thread. */
namespace QRVButtonStyleTestSupport
{
    /** An unbound button of the style, text and size, laid out. */
    std::unique_ptr<QRVButton> makeButton (QRVButtonStyle style, int width, int height, const juce::String& text = {});

    /** The style alone painted in the state into a transparent image of the button's size, or of
        the given size when larger (to see what a style draws beyond its button). */
    juce::Image render (QRVButton& button, bool isOn, bool isOver, bool isDown, juce::Rectangle<int> canvas = {});

    using QRVViewTestSupport::identical;

    /** A linear gradient's colour at a pixel's centre, by projection on its axis. */
    juce::Colour expectedGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end, int x, int y);

    /** The SVG text of an opaque rectangle w x h in one colour, its view box at the origin. */
    juce::String rectangleIcon (int width, int height, juce::Colour colour);

    /** First and last column of row y whose pixel is within `tolerance` of the colour, or
        (-1, -1). */
    juce::Range<int> columnsOf (const juce::Image& image, int y, juce::Colour colour, int tolerance);

    /** The first run of adjacent columns of row y whose pixels are within `tolerance` of the
        colour, or (-1, -1): a solid icon stands out from the thin strokes of a text beside it. */
    juce::Range<int> firstRunOf (const juce::Image& image, int y, juce::Colour colour, int tolerance, int minimumLength);

    /** The bounds of every pixel that is not fully transparent, or an empty rectangle. */
    juce::Rectangle<int> paintedBounds (const juce::Image& image);
}
