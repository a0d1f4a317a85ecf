/*
 * Sets the text placement of one dropdown look and paints its body from two vertical gradients,
 * with the shared dividers and arrow on top.
 */
#include "ui/widgets/controls/QRVDD_DarkPrimary.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVDD_DarkPrimary::QRVDD_DarkPrimary()
{
    mTextInset = 15;
    mJustification = juce::Justification::centredLeft;
}

QRVDD_DarkPrimary::~QRVDD_DarkPrimary() = default;

void QRVDD_DarkPrimary::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool,
                                        juce::String, QRVProcessorInterface*)
{
    // Only the size is used: QRVDropdown passes bounds positioned in its parent, while painting
    // starts at the component's own origin.
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto centreX = (float) (w / 2);

    g.setGradientFill (juce::ColourGradient (Colors::MONO_600.withAlpha (1.0f), centreX, 0.0f,
                                             Colors::MONO_700.withAlpha (1.0f), centreX, (float) h, false));
    g.fillPath (outline);

    // Drawn after the fill, which would otherwise cover the inner half of the rim.
    g.setGradientFill (juce::ColourGradient (Colors::MONO_400.withAlpha (1.0f), centreX, 0.0f,
                                             Colors::MONO_600.withAlpha (1.0f), centreX, (float) h, false));
    g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    _paintDividersAndDownArrow (g, w, h);
}
