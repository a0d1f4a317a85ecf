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
    // pointer that has moved since the last round counts: the window was due to hear of that.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto pointer = source.getScreenPosition();
    const bool moved = mHasLastPointer && pointer != mLastPointer;
    mLastPointer = pointer;
    mHasLastPointer = true;

    // A press or drag owns the pointer: its events arrive through the grab.
    if (! moved || source.isTouch() || source.isDragging() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return false;

    auto* under = source.getComponentUnderMouse();
    if (under == nullptr || under->getPeer() != peer)
        return false;

    auto& windowComponent = peer->getComponent();
    if (windowComponent.getScreenBounds().toFloat().contains (pointer))
        return false;

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (pointer),
                            juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    return true;
}
