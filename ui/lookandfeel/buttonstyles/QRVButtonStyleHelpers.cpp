/*
 * Small drawing routines that build outlines from a button's size and then fill, stroke or label
 * them. The outline builders return paths by value and touch no graphics context, so a style can
 * build a path on resize and reuse it while painting. The fill, rim and text routines leave their
 * colour, gradient or font set in the context they are given.
 */
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"

#include "ui/widgets/drawing/QRVSvg.h"

namespace QRVButtonStyleHelpers
{
    // For 100 x 30 this gives (0.5, 0.5, 99, 29) with corners of 14.5. The half pixel puts the
    // centre of a one-pixel rim at 0.5 and 99.5, so the stroke covers whole pixels and stays
    // inside the button.
    juce::Path createPill (int width, int height)
    {
        // Clamped because a button of size 0 would otherwise give an extent of -1.
        const auto w = (float) juce::jmax (width - 1, 0), h = (float) juce::jmax (height - 1, 0);
        juce::Path pill;
        pill.addRoundedRectangle (0.5f, 0.5f, w, h, h * 0.5f);
        return pill;
    }

    juce::Path createInsetRoundedRectangle (int width, int height, float cornerSize)
    {
        juce::Path box;
        box.addRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0), cornerSize);
        return box;
    }

    juce::ColourGradient linear (juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2)
    {
        // The final false selects a linear gradient instead of a radial one.
        return { from, x1, y1, to, x2, y2, false };
    }

    void fill (juce::Graphics& g, const juce::Path& outline, const juce::ColourGradient& gradient)
    {
        g.setGradientFill (gradient);
        g.fillPath (outline);
    }

    void fill (juce::Graphics& g, const juce::Path& outline, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (outline);
    }

    void rim (juce::Graphics& g, const juce::Path& outline, const juce::ColourGradient& gradient)
    {
        g.setGradientFill (gradient);
        g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    void rim (juce::Graphics& g, const juce::Path& outline, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    void drawCentredText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, int width, int height)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
    }

    void paintIconCentredOn (juce::Graphics& g, const QRVSvg& icon, juce::Point<float> centre)
    {
        // A huge area centred on the point: the icon lands centred on it, unscaled.
        constexpr float span = 20000.0f;
        icon.paintSVG (g, juce::Rectangle<float> (span, span).withCentre (centre), juce::Justification::centred, 0.0f);
    }

    void paintIconFittedInto (juce::Graphics& g, const QRVSvg& icon, juce::Rectangle<float> area)
    {
        // A negative extent would mirror the icon.
        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            icon.paintSVG (g, area);
    }

    float measureTextWidth (const juce::Font& font, const juce::String& text)
    {
        if (text.isEmpty())
            return 0.0f;

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // A count of -1 takes the glyphs through to the end, and true includes whitespace, so
        // trailing spaces add to the width.
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }
}
