#include "ui/eqeditor/QRVTiravo_UIMorphPoint.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"
#include "ui/eqeditor/QRVTiravo_UIPath.h"

namespace
{
    /** The filter point answers the mouse this far beyond its inner circle. */
    constexpr float hitMargin = 4.0f;
}

QRVTiravo_UIMorphPoint::QRVTiravo_UIMorphPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravoComponent* graph)
    : QRVTiravo_UIPointBase (processorInterface, path, graph)
{
    setTooltip (QRVTiravoTooltips::FilterPoint);
}

void QRVTiravo_UIMorphPoint::mouseDown (const juce::MouseEvent& event)
{
    QRVTiravo_UIPointBase::mouseDown (event);
}

void QRVTiravo_UIMorphPoint::mouseDrag (const juce::MouseEvent& event)
{
    QRVTiravo_UIPointBase::mouseDrag (event);
    if (! mIsDraggingPosition)
        return;

    // The whole chain follows, even beyond the frame; the release brings it back inside.
    const juce::Point<float> size ((float) mGraph->getWidth(), (float) mGraph->getHeight());
    for (int i = 0; i < mPath->getNumPoints(); ++i)
    {
        auto& point = *mPath->getPoint (i);
        point.placeAt (point.mOffsetFromFilterPoint * size + mExactPosition);
        point.mControlPoint = point.mControlOffsetFromFilterPoint * size + mExactPosition;
    }

    mGraph->updateToModel();
}

bool QRVTiravo_UIMorphPoint::hitTest (int x, int y)
{
    return mInnerBounds.expanded (hitMargin).contains ((float) x, (float) y);
}

void QRVTiravo_UIMorphPoint::paint (juce::Graphics& g)
{
    using namespace QRVTiravo_Helpers;
    using namespace QRVInterfaceDefines;
    const auto colour = getColourForIndex (mGraph->indexOfPath (mPath));
    const bool isSelected = mGraph->getSelectedPoint() == this;

    g.setColour (isMouseOver() ? brighter (colour) : colour);
    g.fillPath (mInnerCircle);

    // An arc on top shows that the filter has a morph path.
    if (mPath->getNumPoints() >= 2)
    {
        const auto area = mInnerBounds.expanded (4.5f);
        juce::Path arc;
        arc.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() / 2.0f, area.getHeight() / 2.0f, 0.0f,
                           -juce::MathConstants<float>::pi / 4.0f, juce::MathConstants<float>::pi / 4.0f, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (isSelected ? Colors::MONO_000 : darker (colour));
    g.fillEllipse (mInnerBounds.getX() + 2.0f, mInnerBounds.getY() + 2.0f, mInnerBounds.getWidth() - 4.0f, mInnerBounds.getHeight() - 4.0f);

    const auto label = mRoutingLabels[mPath->mRouting - 1];
    if (label.isNotEmpty())
    {
        g.setColour (isSelected ? darker (colour) : Colors::MONO_000);
        g.setFont (Fonts::INTERTEXT_SM().withHeight (mInnerBounds.getHeight() - 4.0f));
        g.drawText (label, mInnerBounds, juce::Justification::centred, false);
    }
}

void QRVTiravo_UIMorphPoint::resized()
{
    QRVTiravo_UIPointBase::resized();
}

juce::MouseCursor QRVTiravo_UIMorphPoint::_cursorFor (juce::Point<float> position) const
{
    return isInInnerArea (position) ? _dragHandCursor() : juce::MouseCursor::NormalCursor;
}
