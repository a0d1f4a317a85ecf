#include "ui/eqeditor/QRVTiravo_UIPointBase.h"

#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include <cmath>

namespace
{
    constexpr float innerCircleSize = 13.0f;
    /** The inner area reaches this far beyond the inner circle. */
    constexpr float innerAreaMargin = 4.5f;
    /** Dragging over the graph's full height changes Q by this many dB. */
    constexpr float qDragRangeDecibels = 10.0f;
    /** A wheel step of 1 changes Q by this many dB. */
    constexpr float qWheelDecibels = 36.0f;
}

QRVTiravo_UIPointBase::QRVTiravo_UIPointBase (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravo_GraphFace& graph)
    : QRVComponent (processorInterface),
      mPath (path),
      mGraph (graph)
{
    setSize (40, 40);
}

QRVTiravo_UIPointBase::~QRVTiravo_UIPointBase() = default;

//==============================================================================
void QRVTiravo_UIPointBase::mouseMove (const juce::MouseEvent& event)   { _updateCursor (event); }
void QRVTiravo_UIPointBase::mouseEnter (const juce::MouseEvent& event)  { _updateCursor (event); }
void QRVTiravo_UIPointBase::mouseExit (const juce::MouseEvent&)         { setMouseCursor (juce::MouseCursor::NormalCursor); }

void QRVTiravo_UIPointBase::mouseDown (const juce::MouseEvent& event)
{
    const auto at = _locate();
    if (! isInInnerArea (event.position) || at.path < 0)
        return;

    if (_isMenuGesture (event))
    {
        // The menu is all that this press does: nothing is held, soloed or recorded.
        mGraph.select (at);
        cancelPress();
        mGraph.showFilterMenu (event, this);
        return;
    }

    auto& model = mGraph.getEditModel();
    mCentreAtPress = getPosition();
    mIsDraggingQ = _isQGesture (event);
    mIsDraggingPosition = ! mIsDraggingQ;
    mQdBAtPress = model.getQDecibels (at.path);
    model.pressPoint (at);
    setMouseCursor (juce::MouseCursor::NoCursor);
}

void QRVTiravo_UIPointBase::mouseDrag (const juce::MouseEvent& event)
{
    auto& model = mGraph.getEditModel();
    if (mIsDraggingPosition)
    {
        model.dragPointTo (mCentreAtPress + event.getOffsetFromDragStart());
    }
    else if (mIsDraggingQ && model.getHeight() > 0)
    {
        const auto dy = (float) juce::roundToInt (event.position.y - event.mouseDownPosition.y);
        model.changeQ (_locate().path, mQdBAtPress - qDragRangeDecibels * dy / (float) model.getHeight());
    }
}

void QRVTiravo_UIPointBase::mouseUp (const juce::MouseEvent& event)
{
    // Only a press that this point took ends here; a press on the ring belongs to the path.
    if (! (mIsDraggingPosition || mIsDraggingQ))
        return;

    mIsDraggingPosition = false;
    mIsDraggingQ = false;
    mGraph.getEditModel().releasePoint();
    _updateCursor (event);
}

void QRVTiravo_UIPointBase::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A sideways step (no vertical part) is no change of Q: the Q through dB and back is not
    // always the same bits, so a change of zero would still touch the filter.
    const auto step = wheel.isReversed ? wheel.deltaY : -wheel.deltaY;
    const auto path = _locate().path;
    if (! std::isfinite (step) || step == 0.0f || path < 0)
        return;

    // Steps made on one filter without moving the mouse form one undo step: the place is the
    // graph's, as every point's own coordinates are alike.
    const auto position = mGraph.getGraphComponent().getLocalPoint (this, event.getPosition());
    auto& model = mGraph.getEditModel();
    model.beginGesture ("mouseWheelMove_" + juce::String (path) + "_" + juce::String (position.y) + "_" + juce::String (position.x));
    model.changeQ (path, model.getQDecibels (path) + qWheelDecibels * step);
}

void QRVTiravo_UIPointBase::resized()
{
    mInnerBounds = { (float) (getWidth() / 2) - innerCircleSize / 2.0f, (float) (getHeight() / 2) - innerCircleSize / 2.0f,
                     innerCircleSize, innerCircleSize };
    mInnerCircle.clear();
    mInnerCircle.addEllipse (mInnerBounds);
    mComponentShadow->setShadowPath (mInnerCircle);
}

//==============================================================================
bool QRVTiravo_UIPointBase::isInInnerArea (juce::Point<float> position) const noexcept
{
    return mInnerBounds.expanded (innerAreaMargin).contains (position);
}

void QRVTiravo_UIPointBase::placeAt (juce::Point<float> exactPosition)
{
    // A rebuild places thousands of points where they stand already; the library's centring
    // inverts the transform for each.
    mExactPosition = exactPosition;
    if (getPosition() != exactPosition.roundToInt())
        setCentrePosition (exactPosition.roundToInt());
}

void QRVTiravo_UIPointBase::cancelPress()
{
    mIsDraggingPosition = false;
    mIsDraggingQ = false;
    mGraph.getEditModel().cancelPress();
}

const QRVTiravo_DSPPath* QRVTiravo_UIPointBase::_record() const noexcept
{
    const auto path = _locate().path;
    const auto& paths = mGraph.getEditModel().getPaths();
    return juce::isPositiveAndBelow (path, (int) paths.size()) ? &paths[(size_t) path] : nullptr;
}

bool QRVTiravo_UIPointBase::_isSelected() const noexcept
{
    const auto at = _locate();
    return at.path >= 0 && mGraph.getEditModel().getSelection() == at;
}

juce::Colour QRVTiravo_UIPointBase::_colour() const
{
    return QRVTiravo_Helpers::getColourForIndex (_locate().path);
}

bool QRVTiravo_UIPointBase::_isMouseInInnerArea() const
{
    return isMouseOver() && isInInnerArea (getMouseXYRelative().toFloat());
}

bool QRVTiravo_UIPointBase::_isMenuGesture (const juce::MouseEvent& event) noexcept
{
    return event.mods.isRightButtonDown();
}

bool QRVTiravo_UIPointBase::_isQGesture (const juce::MouseEvent& event) noexcept
{
    return event.mods.isCommandDown();
}

void QRVTiravo_UIPointBase::_updateCursor (const juce::MouseEvent& event)
{
    setMouseCursor (_cursorFor (event.position));
}

juce::MouseCursor QRVTiravo_UIPointBase::_cursorFor (juce::Point<float>) const
{
    return juce::MouseCursor::NormalCursor;
}

juce::MouseCursor QRVTiravo_UIPointBase::_dragHandCursor() const
{
    return mDragHandCursor->getCursor();
}
