#include "ui/eqeditor/QRVTiravo_UIPathPoint.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"
#include "ui/eqeditor/QRVTiravo_UIPath.h"

QRVTiravo_UIPathPoint::QRVTiravo_UIPathPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravoComponent* graph)
    : QRVTiravo_UIPointBase (processorInterface, path, graph)
{
    setTooltip (QRVTiravoTooltips::MorphPoint);
}

void QRVTiravo_UIPathPoint::mouseDown (const juce::MouseEvent& event)
{
    QRVTiravo_UIPointBase::mouseDown (event);
    if (! mIsDraggingPosition)
        return;

    // Which neighbouring segments were straight at the press: those stay straight while dragging.
    const auto index = mPath->indexOfPoint (this);
    mKeepIncomingStraight = index <= 0 || mPath->isSegmentStraight (index);
    mKeepOutgoingStraight = index + 1 >= mPath->getNumPoints() || mPath->isSegmentStraight (index + 1);
}

void QRVTiravo_UIPathPoint::mouseDrag (const juce::MouseEvent& event)
{
    QRVTiravo_UIPointBase::mouseDrag (event);
    if (! mIsDraggingPosition)
        return;

    const auto index = mPath->indexOfPoint (this);
    if (mKeepIncomingStraight && index > 0)
        mPath->straightenSegment (index);
    if (mKeepOutgoingStraight && index + 1 < mPath->getNumPoints())
        mPath->straightenSegment (index + 1);

    mPath->updateMorphPosition();
    updateOffsetsFromFilterPoint();
    mGraph->updateToModel();
}

void QRVTiravo_UIPathPoint::paint (juce::Graphics& g)
{
    using namespace QRVTiravo_Helpers;
    const auto colour = getColourForIndex (mGraph->indexOfPath (mPath));
    const bool overInner = _isMouseInInnerArea();

    g.setColour (overInner ? brighter (colour) : colour);
    g.fillPath (mInnerCircle);

    g.setColour (mGraph->getSelectedPoint() == this ? QRVInterfaceDefines::Colors::MONO_000 : darker (colour));
    g.fillEllipse (mInnerBounds.getX() + 2.0f, mInnerBounds.getY() + 2.0f, mInnerBounds.getWidth() - 4.0f, mInnerBounds.getHeight() - 4.0f);

    // The ring of the last point invites extending the chain.
    if (mPath->indexOfPoint (this) == mPath->getNumPoints() - 1)
    {
        const bool overRing = isMouseOver() && ! overInner;
        g.setColour (overRing ? brighter (colour) : colour);
        g.drawEllipse (mInnerBounds.expanded (4.5f), 1.5f);
    }
}

void QRVTiravo_UIPathPoint::resized()
{
    QRVTiravo_UIPointBase::resized();
}

void QRVTiravo_UIPathPoint::updateOffsetsFromFilterPoint()
{
    const auto* filterPoint = mPath->getFilterPoint();
    const auto width = (float) mGraph->getWidth();
    const auto height = (float) mGraph->getHeight();
    if (filterPoint == nullptr || width <= 0.0f || height <= 0.0f)
        return;

    const auto origin = filterPoint->mExactPosition;
    const auto position = getPosition().toFloat();
    mOffsetFromFilterPoint = { (position.x - origin.x) / width, (position.y - origin.y) / height };
    mControlOffsetFromFilterPoint = { (mControlPoint.x - origin.x) / width, (mControlPoint.y - origin.y) / height };
}

juce::MouseCursor QRVTiravo_UIPathPoint::_cursorFor (juce::Point<float> position) const
{
    if (! getLocalBounds().toFloat().contains (position))
        return juce::MouseCursor::NormalCursor;
    if (isInInnerArea (position))
        return _dragHandCursor();
    if (mPath->indexOfPoint (this) == mPath->getNumPoints() - 1)
        return juce::MouseCursor::CrosshairCursor;
    return juce::MouseCursor::NormalCursor;
}
