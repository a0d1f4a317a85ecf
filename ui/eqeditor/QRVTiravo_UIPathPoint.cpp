/*
 * Draws a morph point and picks its cursor, both from the edit model's present state: the place in
 * the chain is asked for at each use, so a point added or removed behind it needs no update here.
 * Presses and drags are the base class's work. The inner area is tested before the ring, so
 * highlight and cursor match what a press there would do.
 */
#include "ui/eqeditor/QRVTiravo_UIPathPoint.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

QRVTiravo_UIPathPoint::QRVTiravo_UIPathPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravo_GraphFace& graph)
    : QRVTiravo_UIPointBase (processorInterface, path, graph)
{
    setTooltip (QRVTiravoTooltips::MorphPoint);
}

bool QRVTiravo_UIPathPoint::isLastOfChain() const noexcept
{
    const auto* record = _record();
    return record != nullptr && _locate().point == record->points.size() - 1;
}

int QRVTiravo_UIPathPoint::layerTopIn (const juce::Component& graph)
{
    // Looked for from the top, where the filter points lie: a few steps for thousands of points.
    for (int i = graph.getNumChildComponents(); --i >= 0;)
    {
        const auto* child = graph.getChildComponent (i);
        // A shadow is a graph child of its own and counts as its target: with a point, its shadow
        // and a filter point as children 0 to 2, the result is 2.
        if (const auto* shadow = dynamic_cast<const QRVComponentShadow*> (child))
            child = shadow->getTarget();
        if (dynamic_cast<const QRVTiravo_UIPathPoint*> (child) != nullptr)
            return i + 1;
    }
    return 0;
}

void QRVTiravo_UIPathPoint::paint (juce::Graphics& g)
{
    using namespace QRVTiravo_Helpers;
    const auto colour = _colour();
    const bool overInner = _isMouseInInnerArea();

    g.setColour (overInner ? brighter (colour) : colour);
    g.fillPath (mInnerCircle);

    g.setColour (_isSelected() ? QRVInterfaceDefines::Colors::MONO_000 : darker (colour));
    // Inset by 2 on each side, this 9-pixel disc leaves a rim of the 13-pixel circle showing.
    g.fillEllipse (mInnerBounds.getX() + 2.0f, mInnerBounds.getY() + 2.0f, mInnerBounds.getWidth() - 4.0f, mInnerBounds.getHeight() - 4.0f);

    // The ring of the last point invites extending the chain.
    if (isLastOfChain())
    {
        const bool overRing = isMouseOver() && ! overInner;
        g.setColour (overRing ? brighter (colour) : colour);
        g.drawEllipse (mInnerBounds.expanded (4.5f), 1.5f);
    }
}

juce::MouseCursor QRVTiravo_UIPathPoint::_cursorFor (juce::Point<float> position) const
{
    // A drag may be released outside the bounds, where the last point must not show its crosshair.
    if (! getLocalBounds().toFloat().contains (position))
        return juce::MouseCursor::NormalCursor;
    if (isInInnerArea (position))
        return _dragHandCursor();
    if (isLastOfChain())
        return juce::MouseCursor::CrosshairCursor;
    return juce::MouseCursor::NormalCursor;
}
