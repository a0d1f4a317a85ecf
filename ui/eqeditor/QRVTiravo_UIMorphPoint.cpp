/*
 * Draws the filter point and limits where it answers the mouse, both from the inner bounds. The
 * record is looked up on each paint, so the arc and the routing letter follow the model without a
 * copy kept here.
 */
#include "ui/eqeditor/QRVTiravo_UIMorphPoint.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

namespace
{
    /** The filter point answers the mouse this far beyond its inner circle. */
    constexpr float hitMargin = 4.0f;
}

QRVTiravo_UIMorphPoint::QRVTiravo_UIMorphPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravo_GraphFace& graph)
    : QRVTiravo_UIPointBase (processorInterface, path, graph)
{
    setTooltip (QRVTiravoTooltips::FilterPoint);
}

// Tests a rectangle, so its corners count too: inner bounds 12 wide answer over 20.
bool QRVTiravo_UIMorphPoint::hitTest (int x, int y)
{
    return mInnerBounds.expanded (hitMargin).contains ((float) x, (float) y);
}

void QRVTiravo_UIMorphPoint::paint (juce::Graphics& g)
{
    using namespace QRVTiravo_Helpers;
    using namespace QRVInterfaceDefines;
    const auto* record = _record();
    // Without a record there is neither a chain nor a routing to draw from.
    if (record == nullptr)
        return;

    const auto colour = _colour();
    const bool isSelected = _isSelected();

    g.setColour (isMouseOver() ? brighter (colour) : colour);
    g.fillPath (mInnerCircle);

    // An arc on top shows that the filter has a morph path.
    if (record->points.size() >= 2)
    {
        const auto area = mInnerBounds.expanded (4.5f);
        juce::Path arc;
        // JUCE measures these angles clockwise from the top, so the arc spans 45 degrees to either
        // side of it.
        arc.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() / 2.0f, area.getHeight() / 2.0f, 0.0f,
                           -juce::MathConstants<float>::pi / 4.0f, juce::MathConstants<float>::pi / 4.0f, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Disc and letter swap tones with the selection, which keeps the letter readable in both
    // states.
    g.setColour (isSelected ? Colors::MONO_000 : darker (colour));
    g.fillEllipse (mInnerBounds.getX() + 2.0f, mInnerBounds.getY() + 2.0f, mInnerBounds.getWidth() - 4.0f, mInnerBounds.getHeight() - 4.0f);

    // Routing 1 gives "L"; 3 gives the empty label, so stereo draws no letter.
    const auto label = mRoutingLabels[record->routing - 1];
    if (label.isNotEmpty())
    {
        g.setColour (isSelected ? darker (colour) : Colors::MONO_000);
        g.setFont (Fonts::INTERTEXT_SM().withHeight (mInnerBounds.getHeight() - 4.0f));
        g.drawText (label, mInnerBounds, juce::Justification::centred, false);
    }
}

juce::MouseCursor QRVTiravo_UIMorphPoint::_cursorFor (juce::Point<float> position) const
{
    return isInInnerArea (position) ? _dragHandCursor() : juce::MouseCursor::NormalCursor;
}
