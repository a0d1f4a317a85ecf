/*
 * Drawing routines shared by widgets: an inner shadow, popup backgrounds, an angular gradient, a
 * divider line, text with sharp and flat signs, a crescent outline and a scroll bar style. They
 * hold no state between calls, so there is no order to keep among them. The painting ones work
 * directly on the caller's graphics context; except for the inner shadow, which restores it, those
 * that set a colour or gradient leave it set, and the caller must choose its own again before
 * drawing on.
 */
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include "core/helpers/QRVStringHelpers.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVSpecialCharacters.h"
#include "platform/QRVFontOptions.h"

using namespace QRVInterfaceDefines;

void QRVGraphicHelpers::drawInnerShadow (juce::Graphics& g, juce::Path path, juce::Colour colour, int radius, juce::Point<int> offset)
{
    juce::Graphics::ScopedSaveState saved (g);

    // The shape with a frame around it, even-odd: the frame's shadow falls inside the shape.
    auto frame = path;
    // The frame's outer edge lies 10 units outside the shape's bounds, so that within that reach
    // only the inner edge shapes the visible shadow.
    const auto outside = path.getBounds().expanded (10.0f);
    frame.addRectangle (outside.getX(), outside.getY(), juce::jmax (0.0f, outside.getWidth()), juce::jmax (0.0f, outside.getHeight()));
    frame.setUsingNonZeroWinding (false);

    // Clips to the shape itself, not the frame: the shadow that falls outside is cut off, and the
    // saved state lifts the clip again on return.
    g.reduceClipRegion (path);
    juce::DropShadow (colour, radius, offset).drawForPath (g, frame);
}

void QRVGraphicHelpers::paintPopupPanelBackplate (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, bool)
{
    const auto x = (float) area.getX();
    const auto top = (float) area.getY();
    const auto bottom = (float) area.getBottom();

    g.setGradientFill (juce::ColourGradient (Colors::MONO_500, x, top, Colors::MONO_700, x, bottom, false));
    g.fillRoundedRectangle (area.toFloat(), cornerSize);

    // Inset by half the line's thickness: for x = 10 and width 100 the line's centre runs from
    // 10.5 to 109.5, so the stroke covers 10 to 110 and stays inside the area.
    const juce::Rectangle<float> outline { x + 0.5f, top + 0.5f, juce::jmax (0.0f, (float) area.getWidth() - 1.0f),
                                           juce::jmax (0.0f, (float) area.getHeight() - 1.0f) };
    g.setGradientFill (juce::ColourGradient (Colors::MONO_400, x, top, Colors::MONO_600, x, bottom, false));
    g.drawRoundedRectangle (outline, cornerSize, 1.0f);
}

void QRVGraphicHelpers::paintPopupDarkFill (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize)
{
    g.setColour (Colors::MONO_900);
    g.fillRoundedRectangle (area.toFloat(), cornerSize);

    const auto top = (float) area.getY();
    // A quarter-opaque black that fades out over the top 8 units; below that the gradient stays
    // transparent and the second fill changes nothing.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x40000000), 0.0f, top, juce::Colour (0x00000000), 0.0f, top + 8.0f, false));
    g.fillRoundedRectangle (area.toFloat(), cornerSize);
}

void QRVGraphicHelpers::fillAngleGradient (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<int> area, float rotation)
{
    if (area.isEmpty() || gradient.getNumColours() == 0)
        return;

    if (gradient.getNumColours() == 1)
    {
        g.setColour (gradient.getColour (0));
        g.fillRect (area);
        return;
    }

    juce::HeapBlock<juce::PixelARGB> table;
    const auto entries = gradient.createLookupTable ({}, table);
    const auto lastEntry = (float) (entries - 1);

    // Not cleared, since the loops write every pixel. The inner block ends the write access before
    // the image is drawn.
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto centreX = area.getX() + area.getWidth() / 2;
        const auto centreY = area.getY() + area.getHeight() / 2;
        const auto turn = juce::MathConstants<float>::twoPi;
        // A share of a full turn, not radians: a rotation of 0.5 shifts the colours by 0.4 of a
        // turn.
        const auto start = 0.8f * rotation;

        for (int i = 0; i < area.getHeight(); ++i)
        {
            const auto dy = (float) (area.getY() + i - centreY);
            auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (i));

            for (int j = 0; j < area.getWidth(); ++j)
            {
                const auto angle = std::atan2 (dy, (float) (area.getX() + j - centreX));
                // Unrotated, the gradient starts at the left and runs clockwise: top 0.25, right
                // 0.5, bottom 0.75. With a start of 0.8 the right becomes 1.3, which wraps to 0.3.
                auto t = (angle + juce::MathConstants<float>::pi) / turn + start;
                t = juce::jlimit (0.0f, 0.9999999f, t - std::floor (t));
                row[j] = table[juce::roundToInt (t * lastEntry)];
            }
        }
    }

    // Composited at the context's current opacity, so a translucent colour set earlier also fades
    // this image.
    g.drawImageAt (image, area.getX(), area.getY());
}

void QRVGraphicHelpers::drawHorizontalDividerLine (juce::Graphics& g, float y, float startX, float endX, const juce::Colour& edgeColour,
                                                   const juce::Colour& centreColour, float thickness)
{
    juce::ColourGradient gradient (edgeColour, startX, y, edgeColour, endX, y, false);
    // From x = 0 to 100 the colour blends up to 40, holds the centre colour until 60 and blends
    // back.
    gradient.addColour (0.4, centreColour);
    gradient.addColour (0.6, centreColour);

    g.setGradientFill (gradient);
    g.drawLine (startX, y, endX, y, thickness);
}

juce::AttributedString QRVGraphicHelpers::escapeMusicalNotes (const juce::String& text, const juce::Font& font, const juce::Colour& colour)
{
    juce::AttributedString result;
    const auto signFont = QRVFontOptions (Fonts::MUSIC_SIGNS()).withPointHeight (font.getHeightInPoints() * 2.0f / 3.0f).createFont();
    const auto sharp = QRVSpecialCharacters::SharpSymbol[0];
    const auto flat = QRVSpecialCharacters::FlatSymbol[0];

    // Goes by whole characters, giving each its own font; signs get two thirds of the text's
    // height, 8 points beside 12.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        const auto isSign = character == sharp || character == flat;
        result.append (juce::String::charToString (character), isSign ? signFont : font, colour);
    }

    return result;
}

juce::String QRVGraphicHelpers::getEscapedMusicNoteString (const juce::String& text)
{
    // The framework's parameters escape their texts too, below the widget kit: one implementation.
    return QRVStringHelpers::getEscapedMusicNoteString (text);
}

juce::Path QRVGraphicHelpers::createCrescent (float centreX, float centreY, float innerRadiusX, float radius, float angle)
{
    // Segments per half curve. The first loop starts at 1 because the bottom point is already set,
    // and stops short of the top, which the second loop adds. With radius 10 and innerRadiusX 6
    // the crescent is 4 wide at its middle; equal values leave no area.
    constexpr int steps = 50;
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path crescent;

    crescent.startNewSubPath (0.0f, radius);

    // The ellipse's right half from bottom to top, then the circle's right half back down.
    for (int k = 1; k < steps; ++k)
        crescent.lineTo (innerRadiusX * std::sin ((float) k * pi / steps), radius * std::cos ((float) k * pi / steps));

    for (int k = 0; k < steps; ++k)
        crescent.lineTo (radius * std::sin (pi - (float) k * pi / steps), radius * std::cos (pi - (float) k * pi / steps));

    crescent.closeSubPath();
    // Rotates about the origin, where the shape is built, before moving it; the other order would
    // swing it away from its centre.
    crescent.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    return crescent;
}

void QRVGraphicHelpers::setPresetScrollBarStyle (juce::Viewport& viewport)
{
    auto& scrollBar = viewport.getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, Colors::MONO_100);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Colors::MONO_400);
    // Applies to both of the viewport's scroll bars, while the colours above go to the vertical
    // one alone.
    viewport.setScrollBarThickness (4);
}
