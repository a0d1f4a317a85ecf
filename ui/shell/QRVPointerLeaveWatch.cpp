#include "ui/shell/QRVPointerLeaveWatch.h"

QRVPointerLeaveWatch::QRVPointerLeaveWatch (juce::Component& windowContent)
    : mContent (windowContent)
{
    startTimer (intervalMs);
}

QRVPointerLeaveWatch::~QRVPointerLeaveWatch()
{
    stopTimer();
}

void QRVPointerLeaveWatch::timerCallback()
{
    checkNow();
}

bool QRVPointerLeaveWatch::checkNow()
{
    auto* peer = mContent.getPeer();
    if (peer == nullptr)
        return false;

    // The live position (asked of the X server), not the last one the window was told. Only a
    // pointer that has moved since the last round counts for a leave: the window was due to hear
    // of that.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto pointer = source.getScreenPosition();
    const bool moved = mHasLastPointer && pointer != mLastPointer;
    mLastPointer = pointer;
    mHasLastPointer = true;

    // A press or drag owns the pointer: its events arrive through the grab.
    if (source.isTouch() || source.isDragging() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return false;

    auto* under = source.getComponentUnderMouse();
    const auto local = peer->globalToLocal (pointer);
    const bool overWindow = peer->getComponent().getScreenBounds().toFloat().contains (pointer);

    // A leave the window missed: JUCE still places the pointer on a view of this window.
    const bool missedLeave = moved && ! overWindow && under != nullptr && under->getPeer() == peer;
    // An entry the window missed: the pointer lies on this window (and on none of this
    // instance's windows above it), while JUCE places it on no view at all.
    const bool missedEntry = overWindow && under == nullptr && peer->contains (local.roundToInt(), true);
    if (! missedLeave && ! missedEntry)
        return false;

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            local,
                            juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    return true;
}
