#include "ui/eqeditor/QRVTiravo_UIPointBase.h"

#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"
#include "ui/eqeditor/QRVTiravo_UIPath.h"

#include <cmath>

namespace
{
    constexpr float innerCircleSize = 13.0f;
    /** The inner area reaches this far beyond the inner circle. */
    constexpr float innerAreaMargin = 4.5f;
    /** Q stays within this many dB either way, whichever gesture changes it. */
    constexpr float qLimitDecibels = 36.0f;
    /** Dragging over the graph's full height changes Q by this many dB. */
    constexpr float qDragRangeDecibels = 10.0f;
    /** A wheel step of 1 changes Q by this many dB. */
    constexpr float qWheelDecibels = 36.0f;
}

QRVTiravo_UIPointBase::QRVTiravo_UIPointBase (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravoComponent* graph)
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
    if (! isInInnerArea (event.position))
        return;

    if (_isMenuGesture (event))
    {
        // The menu is all that this press does: nothing is held, soloed or recorded.
        mGraph->setCurrentSelection (mPath, this);
        cancelPress();
        mGraph->showFilterPopup (event, this);
        return;
    }

    mGraph->getUndoManager().beginNewTransaction();
    mGraph->setCurrentSelection (mPath, this);
    mGraph->setPointPressed (true);
    mGraph->updateToModel();

    if (_isQGesture (event))
    {
        mIsDraggingQ = true;
        mQdBAtPress = mPath->mQdB;
    }
    else
    {
        mIsDraggingPosition = true;
        mDragger.startDraggingComponent (this, event);
    }

    setMouseCursor (juce::MouseCursor::NoCursor);
}

void QRVTiravo_UIPointBase::mouseDrag (const juce::MouseEvent& event)
{
    if (mIsDraggingPosition)
    {
        mDragger.dragComponent (this, event, nullptr);
        const auto centre = getPosition();
        placeAt ({ (float) juce::jlimit (0, mGraph->getWidth(), centre.x), (float) juce::jlimit (0, mGraph->getHeight(), centre.y) });
        mGraph->repaint();
    }
    else if (mIsDraggingQ && mGraph->getHeight() > 0)
    {
        const auto dy = (float) juce::roundToInt (event.position.y - event.mouseDownPosition.y);
        mPath->mQdB = juce::jlimit (-qLimitDecibels, qLimitDecibels,
                                    mQdBAtPress - qDragRangeDecibels * dy / (float) mGraph->getHeight());
        mGraph->updateToModel();
    }
}

void QRVTiravo_UIPointBase::mouseUp (const juce::MouseEvent& event)
{
    // Only a press that this point took ends here; a press on the ring belongs to the path.
    if (! (mIsDraggingPosition || mIsDraggingQ))
        return;

    QRVTiravo_Helpers::sanitizePath (mPath, mGraph->getLocalBounds(), mGraph->getMaxGain(), false);
    mIsDraggingPosition = false;
    mIsDraggingQ = false;
    mGraph->setPointPressed (false);
    mGraph->updateToModel();
    _updateCursor (event);
}

void QRVTiravo_UIPointBase::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto step = wheel.isReversed ? wheel.deltaY : -wheel.deltaY;
    if (! std::isfinite (step))
        return;

    // Steps made without moving the mouse form one undo step.
    const auto position = event.getPosition();
    const auto gesture = "mouseWheelMove_" + juce::String (position.y) + "_" + juce::String (position.x);
    auto& undoManager = mGraph->getUndoManager();
    if (gesture != undoManager.getCurrentTransactionName())
        undoManager.beginNewTransaction (gesture);

    mPath->mQdB = juce::jlimit (-qLimitDecibels, qLimitDecibels, mPath->mQdB + qWheelDecibels * step);
    mGraph->updateToModel();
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
    mExactPosition = exactPosition;
    setCentrePosition (exactPosition.roundToInt());
}

void QRVTiravo_UIPointBase::cancelPress()
{
    mIsDraggingPosition = false;
    mIsDraggingQ = false;

    if (mGraph->mIsPointPressed)
    {
        mGraph->setPointPressed (false);
        mGraph->sendPointsToModel();
    }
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
