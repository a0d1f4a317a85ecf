#include "ui/eqeditor/QRVTiravo_UIPath.h"

#include "engine/dsp/filters/QRVTiravo_PathGeometry.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include <cmath>

namespace
{
    constexpr float outerGain = 36.0f;
}

QRVTiravo_UIPath::QRVTiravo_UIPath (QRVProcessorInterface* processorInterface, QRVTiravoComponent* graph)
    : mProcessorInterface (processorInterface),
      mGraph (graph)
{
    mDragProxy.setSize (6, 6);
    mFilterPoint = std::make_unique<QRVTiravo_UIMorphPoint> (processorInterface, this, graph);
    mGraph->addAndMakeVisible (*mFilterPoint);
    mGraph->addMouseListener (this, true);
}

QRVTiravo_UIPath::~QRVTiravo_UIPath()
{
    mGraph->removeMouseListener (this);
    mPoints.clear();
    mFilterPoint.reset();
}

//==============================================================================
void QRVTiravo_UIPath::mouseMove (const juce::MouseEvent& event)
{
    if (mGraph->getSelectedPath() == this)
        mHoveredSegment = QRVTiravo_Helpers::hitTestCurve (this, event);
}

void QRVTiravo_UIPath::mouseDown (const juce::MouseEvent& event)
{
    mHoveredSegment = -1;
    if (! mIsSelected)
        return;

    // A press on the ring of the last point extends the chain where the mouse is released.
    if (auto* point = dynamic_cast<QRVTiravo_UIPathPoint*> (event.eventComponent);
        point != nullptr && point == mPoints.getLast() && point->getLocalBounds().toFloat().contains (event.position)
        && ! point->isInInnerArea (event.position))
    {
        mIsAddingPoint = true;
        return;
    }

    // Presses on a point belong to the point; Ctrl-clicks to the graph.
    if (event.eventComponent != mGraph || event.mods.isCommandDown())
        return;

    const auto segment = QRVTiravo_Helpers::hitTestCurve (this, event);
    if (segment < 1)
        return;

    if (event.mods.isShiftDown())
    {
        straightenSegment (segment);
        mGraph->updateToModel();
        return;
    }

    mHoveredSegment = segment;
    mDragProxy.setCentrePosition (mPoints[segment]->mControlPoint.toInt());
    mDragger.startDraggingComponent (&mDragProxy, event);
}

void QRVTiravo_UIPath::mouseDrag (const juce::MouseEvent& event)
{
    const auto segment = mHoveredSegment;
    if (mIsAddingPoint || segment < 1 || segment >= mPoints.size() || event.eventComponent != mGraph)
        return;

    // Repeated drags of one segment form one undo step until another edit begins a transaction.
    const auto gesture = "SegmentDrag_" + juce::String (segment);
    auto& undoManager = mGraph->getUndoManager();
    if (gesture != undoManager.getCurrentTransactionName())
        undoManager.beginNewTransaction (gesture);

    mDragger.dragComponent (&mDragProxy, event, nullptr);
    auto& point = *mPoints[segment];
    point.mControlPoint = mDragProxy.getBounds().getCentre().toFloat();

    QRVTiravo_Helpers::sanitizePath (this, mGraph->getLocalBounds(), mGraph->getMaxGain(), true);
    updateMorphPosition();
    point.updateOffsetsFromFilterPoint();
    mGraph->updateToModel();
    mGraph->repaint();
}

void QRVTiravo_UIPath::mouseUp (const juce::MouseEvent& event)
{
    if (! mIsAddingPoint)
        return;

    mIsAddingPoint = false;
    const auto position = mGraph->getLocalPoint (event.eventComponent, event.position).roundToInt();
    mGraph->addMorphPoint (this, position, -1);
}

//==============================================================================
void QRVTiravo_UIPath::placeFromRecord (const QRVTiravo_DSPPath& record, float width, float height)
{
    mFilterType = record.filterType;
    mRouting = record.routing;
    // Q passes through dB on screen: it is taken only when it changed, so that it does not drift.
    if (std::pow (10.0f, mQdB * 0.05f) != record.q)
        mQdB = 20.0f * std::log10 (record.q);

    while (mPoints.size() > record.points.size())
        mPoints.removeLast();

    while (mPoints.size() < record.points.size())
    {
        auto* point = new QRVTiravo_UIPathPoint (mProcessorInterface, this, mGraph);
        point->setVisible (mIsSelected);
        mGraph->addChildComponent (point);
        mPoints.add (point);
    }

    for (int i = 0; i < mPoints.size(); ++i)
    {
        const auto& entry = record.points.getReference (i);
        auto& point = *mPoints[i];
        point.placeAt (juce::Point<float> (entry.x * width, entry.y * height).roundToInt().toFloat());
        point.mControlPoint = { entry.controlX * width, entry.controlY * height };
    }

    updateMorphPosition();
    for (auto* point : mPoints)
        point->updateOffsetsFromFilterPoint();

    mFilterPoint->mComponentShadow->toFront (false);
    mFilterPoint->toFront (false);
}

void QRVTiravo_UIPath::addPathPointFromRecord (juce::Point<float> position, juce::Point<float> controlPoint, float maxGain)
{
    auto& undoManager = mGraph->getUndoManager();
    if (! undoManager.isPerformingUndoRedo())
        undoManager.beginNewTransaction();

    // Within the rows of +-36 dB, not the frame: no gain the user set is lost to a smaller scale.
    const auto height = (float) mGraph->getHeight();
    const juce::Point<float> limited (juce::jlimit (0.0f, (float) mGraph->getWidth(), position.x),
                                      juce::jlimit (QRVTiravo_Helpers::gainToY (outerGain, maxGain, height),
                                                    QRVTiravo_Helpers::gainToY (-outerGain, maxGain, height), position.y));

    _insertPoint (limited.roundToInt().toFloat(), -1, controlPoint, false);
    mFilterPoint->mComponentShadow->toFront (false);
    mFilterPoint->toFront (false);
}

void QRVTiravo_UIPath::_insertPoint (juce::Point<float> position, int insertIndex, juce::Point<float> controlPoint, bool straighten)
{
    auto* point = new QRVTiravo_UIPathPoint (mProcessorInterface, this, mGraph);
    point->placeAt (position);
    point->mControlPoint = controlPoint;
    point->setVisible (mIsSelected);
    mGraph->addChildComponent (point);

    const auto index = juce::isPositiveAndNotGreaterThan (insertIndex, mPoints.size()) ? insertIndex : mPoints.size();
    mPoints.insert (index, point);

    if (straighten)
    {
        if (index > 0)
            straightenSegment (index);
        if (index + 1 < mPoints.size())
            straightenSegment (index + 1);
    }

    mGraph->setCurrentSelection (this, point);
    point->updateOffsetsFromFilterPoint();
}

//==============================================================================
void QRVTiravo_UIPath::updateMorphPosition()
{
    const auto size = _graphSize();
    if (mPoints.isEmpty() || size.x <= 0.0f || size.y <= 0.0f)
        return;

    QRVTiravo_DSPPath chain;
    for (const auto* point : mPoints)
    {
        const auto position = point->getPosition().toFloat();
        chain.points.add ({ position.x / size.x, position.y / size.y, point->mControlPoint.x / size.x, point->mControlPoint.y / size.y });
    }

    const auto morphed = QRVTiravo_PathGeometry (chain).getPointAtFraction (mGraph->getMorphValue()) * size;
    if (morphed == mFilterPoint->mExactPosition)
        return;

    mFilterPoint->placeAt (morphed);
    for (auto* point : mPoints)
        point->updateOffsetsFromFilterPoint();

    if (mGraph->getSelectedPoint() == mFilterPoint.get())
        mGraph->showSelectionInControlBar();
}

void QRVTiravo_UIPath::removePoint (QRVTiravo_UIPathPoint* point)
{
    mPoints.removeObject (point, true);
}

void QRVTiravo_UIPath::straightenSegment (int segmentIndex)
{
    if (segmentIndex >= 1 && segmentIndex < mPoints.size())
        mPoints[segmentIndex]->mControlPoint = (mPoints[segmentIndex - 1]->getPosition().toFloat() + mPoints[segmentIndex]->getPosition().toFloat()) * 0.5f;
}

bool QRVTiravo_UIPath::isSegmentStraight (int segmentIndex) const
{
    if (segmentIndex < 1 || segmentIndex >= mPoints.size())
        return true;

    const auto midpoint = (mPoints[segmentIndex - 1]->getPosition().toFloat() + mPoints[segmentIndex]->getPosition().toFloat()) * 0.5f;
    return mPoints[segmentIndex]->mControlPoint == midpoint;
}

juce::Path QRVTiravo_UIPath::createMorphCurve() const
{
    juce::Path curve;
    if (mPoints.isEmpty())
        return curve;

    curve.startNewSubPath (mPoints.getFirst()->getPosition().toFloat());
    for (int i = 1; i < mPoints.size(); ++i)
        curve.quadraticTo (mPoints[i]->mControlPoint, mPoints[i]->getPosition().toFloat());
    return curve;
}

int QRVTiravo_UIPath::indexOfPoint (const QRVTiravo_UIPointBase* point) const noexcept
{
    for (int i = 0; i < mPoints.size(); ++i)
        if (mPoints.getUnchecked (i) == point)
            return i;
    return -1;
}

juce::Point<float> QRVTiravo_UIPath::_graphSize() const
{
    return { (float) mGraph->getWidth(), (float) mGraph->getHeight() };
}
