#include "ui/eqeditor/QRVTiravo_UIPath.h"

#include <cmath>

QRVTiravo_UIPath::QRVTiravo_UIPath (QRVProcessorInterface* processorInterface, QRVTiravo_GraphFace& graph)
    : mProcessorInterface (processorInterface),
      mGraph (graph)
{
    mFilterPoint = std::make_unique<QRVTiravo_UIMorphPoint> (processorInterface, this, graph);
    mFilterPoint->setVisible (true);
    mGraph.getGraphComponent().addMouseListener (this, true);
}

QRVTiravo_UIPath::~QRVTiravo_UIPath()
{
    mGraph.getGraphComponent().removeMouseListener (this);

    // Hidden first: JUCE asks the window system whether the window is minimised for every
    // visible child taken out of a shown parent, a round trip each.
    for (auto* point : mPoints)
        point->setVisible (false);
    mFilterPoint->setVisible (false);

    mPoints.clear();
    mFilterPoint.reset();
}

//==============================================================================
void QRVTiravo_UIPath::mouseMove (const juce::MouseEvent& event)
{
    if (mIsSelected)
        mHoveredSegment = _segmentAt (event);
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
    if (event.eventComponent != &mGraph.getGraphComponent() || event.mods.isCommandDown())
        return;

    const auto segment = _segmentAt (event);
    if (segment < 1)
        return;

    if (event.mods.isShiftDown())
    {
        mGraph.getEditModel().straightenSegment (_index(), segment);
        return;
    }

    mHoveredSegment = segment;
    mControlAtPress = mPoints[segment]->mControlPoint.toInt();
}

void QRVTiravo_UIPath::mouseDrag (const juce::MouseEvent& event)
{
    const auto segment = mHoveredSegment;
    if (mIsAddingPoint || segment < 1 || segment >= mPoints.size() || event.eventComponent != &mGraph.getGraphComponent())
        return;

    // Repeated drags of one segment of one filter form one undo step until another edit begins a
    // transaction.
    auto& model = mGraph.getEditModel();
    model.beginGesture ("SegmentDrag_" + juce::String (_index()) + "_" + juce::String (segment));
    model.bendSegment (_index(), segment, (mControlAtPress + event.getOffsetFromDragStart()).toFloat());
}

void QRVTiravo_UIPath::mouseUp (const juce::MouseEvent& event)
{
    if (! mIsAddingPoint)
        return;

    mIsAddingPoint = false;
    const auto position = mGraph.getGraphComponent().getLocalPoint (event.eventComponent, event.position).roundToInt();
    mGraph.getEditModel().insertMorphPoint (_index(), -1, position);
}

//==============================================================================
void QRVTiravo_UIPath::placeFromRecord (const QRVTiravo_DSPPath& record)
{
    _place (record);
    mFilterPoint->mComponentShadow->toFront (false);
    mFilterPoint->toFront (false);
}

void QRVTiravo_UIPath::placeAsBuilt (const QRVTiravo_DSPPath& record)
{
    mQdB = 20.0f * std::log10 (record.q);
    mHoveredSegment = -1;
    _place (record);
}

bool QRVTiravo_UIPath::showsRecord (const QRVTiravo_DSPPath& record) const
{
    if (mIsAddingPoint || mFilterPoint->isDraggingPosition() || mFilterPoint->isDraggingQ()
        || mPlacedSize != _graphSize() || mPlacedRecord != record)
        return false;

    for (const auto* point : mPoints)
        if (point->isDraggingPosition() || point->isDraggingQ())
            return false;
    return true;
}

void QRVTiravo_UIPath::_place (const QRVTiravo_DSPPath& record)
{
    mFilterType = record.filterType;
    mRouting = record.routing;
    // Q passes through dB on screen: it is taken only when it changed, so that it does not drift.
    if (std::pow (10.0f, mQdB * 0.05f) != record.q)
        mQdB = 20.0f * std::log10 (record.q);

    auto& graph = mGraph.getGraphComponent();
    while (mPoints.size() > record.points.size())
    {
        mPoints.getLast()->setVisible (false);
        mPoints.removeLast();
    }

    // New points join the graph once placed: JUCE asks the window system whether the window is
    // minimised whenever a visible child of a shown parent moves, a round trip for the point and
    // one for its shadow, which for a state of thousands of points took the better part of a second.
    while (mPoints.size() < record.points.size())
    {
        auto* point = new QRVTiravo_UIPathPoint (mProcessorInterface, this, mGraph);
        point->setVisible (mIsSelected);
        mPoints.add (point);
    }

    const auto& model = mGraph.getEditModel();
    const auto index = _index();
    const juce::Point<float> size ((float) model.getWidth(), (float) model.getHeight());
    int layerTop = -1;
    for (int i = 0; i < mPoints.size(); ++i)
    {
        const auto& entry = record.points.getReference (i);
        auto& point = *mPoints[i];
        point.placeAt (model.getPointPosition (index, i));
        point.mControlPoint = juce::Point<float> (entry.controlX, entry.controlY) * size;
        if (point.getParentComponent() != nullptr)
            continue;

        // Above the morph points there (so in chain order), below every filter point; each goes
        // in with its shadow behind it, two children.
        if (layerTop < 0)
            layerTop = QRVTiravo_UIPathPoint::layerTopIn (graph);
        graph.addChildComponent (point, layerTop);
        layerTop += 2;
    }

    updateMorphPosition();
    if (mFilterPoint->getParentComponent() == nullptr)
        graph.addChildComponent (*mFilterPoint);

    if (mPlacedRecord != record)
        mPlacedRecord = record;
    mPlacedSize = _graphSize();
}

juce::Point<int> QRVTiravo_UIPath::_graphSize() const noexcept
{
    const auto& model = mGraph.getEditModel();
    return { model.getWidth(), model.getHeight() };
}

bool QRVTiravo_UIPath::updateMorphPosition()
{
    const auto& model = mGraph.getEditModel();
    const auto index = _index();
    if (mPoints.isEmpty() || index < 0 || model.getWidth() <= 0 || model.getHeight() <= 0)
        return false;

    // A new filter point stands at the top left, its exact position (0, 0) not yet its own.
    const auto morphed = model.getPointPosition (index, QRVTiravoEditModel::filterPoint);
    if (morphed == mFilterPoint->mExactPosition && mFilterPoint->getPosition() == morphed.roundToInt())
        return false;

    mFilterPoint->placeAt (morphed);
    return true;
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

int QRVTiravo_UIPath::_segmentAt (const juce::MouseEvent& event) const
{
    const auto position = mGraph.getGraphComponent().getLocalPoint (event.eventComponent, event.position);
    return mGraph.getEditModel().segmentAt (_index(), position);
}
