/*
 * Builds one asymmetric tab shape for either side and paints it with a fill and a two-pixel edge.
 * Mirroring happens only in the x coordinates, so both tabs keep the same proportions.
 */
#include "ui/lookandfeel/buttonstyles/QRVDistortionTabPainting.h"

namespace QRVDistortionTabPainting
{
    namespace
    {
        const juce::PathStrokeType edge { 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }

    // For 102 x 32, iw is 100 and ih is 30. With the curve on the left the x values are 1, 16, 41
    // and 101; on the right they become 101, 86, 61 and 1.
    juce::Path createOutline (int width, int height, bool curveOnLeft)
    {
        const auto iw = (float) juce::jmax (width - 2, 0), ih = (float) juce::jmax (height - 2, 0);
        // x of a point a fraction across from the curved side.
        const auto across = [iw, curveOnLeft] (float fraction) { return (curveOnLeft ? fraction : 1.0f - fraction) * iw + 1.0f; };

        juce::Path outline;
        outline.startNewSubPath (across (0.0f), ih + 1.0f);
        outline.quadraticTo (across (0.15f), -2.0f, across (0.4f), 1.0f);
        outline.lineTo (across (1.0f), 1.0f);
        outline.lineTo (across (1.0f), ih + 1.0f);
        outline.closeSubPath();
        return outline;
    }

    void fillThenStroke (juce::Graphics& g, const juce::Path& outline, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (outline);
        g.strokePath (outline, edge);
    }

    void strokeThenFill (juce::Graphics& g, const juce::Path& outline, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (outline, edge);
        g.fillPath (outline);
    }
}
