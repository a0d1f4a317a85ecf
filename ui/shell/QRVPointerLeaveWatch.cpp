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

    // A press or drag owns the pointer: its events arrive through the grab.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    if (source.isTouch() || source.isDragging() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return false;

    auto* under = source.getComponentUnderMouse();
    if (under == nullptr || under->getPeer() != peer)
        return false;

    // The live position (asked of the X server), not the last one the window was told.
    const auto pointer = source.getScreenPosition();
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
