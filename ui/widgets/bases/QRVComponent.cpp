/*
 * Gives views a shadow, dimming when disabled and a paced frame callback. Each display refresh
 * enters through the VBlank attachment, and _paceFrame passes on only those that come late enough.
 * Without global settings there is no interval, so no callback is made.
 */
#include "ui/widgets/bases/QRVComponent.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "ui/shell/QRVEditorBase.h"

namespace
{
    /** A refresh this close before the full interval still calls back. */
    constexpr double frameSlackMilliseconds = 2.0;
}

QRVComponent::QRVComponent (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      QRVMessageListener (processorInterface),
      mComponentShadow (std::make_unique<QRVComponentShadow> (processorInterface))
{
    mComponentShadow->attachToComponent (this);
}

QRVComponent::~QRVComponent()
{
    // Goes first, so no refresh can call into a component being torn down.
    mVBlankAttachment.reset();
    mComponentShadow.reset();
}

void QRVComponent::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.75f);
}

void QRVComponent::setCallVBlankCallback (bool shouldCall)
{
    if (shouldCall == mCallsVBlankCallback)
        return;

    if (shouldCall)
        mVBlankAttachment = std::make_unique<juce::VBlankAttachment> (this, [this] { _paceFrame(); });
    else
        mVBlankAttachment.reset();

    mCallsVBlankCallback = shouldCall;
}

void QRVComponent::_paceFrame()
{
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (settings == nullptr)
        return;

    const auto interval = settings->getFrameRateIntervalMilliseconds();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // At an interval of 16.7 ms a refresh passes after more than 14.7 ms, so at 100 Hz every
    // second one calls back.
    if (now - mLastCallbackTime > interval - frameSlackMilliseconds)
    {
        // Stored first: the callback may delete this component.
        mLastCallbackTime = now;
        onVBlankCallback();
    }
}

juce::Rectangle<float> QRVComponent::getBoundsRelativeToEditor() const
{
    // Stops at the nearest editor above this component.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (auto* editor = dynamic_cast<QRVEditorBase*> (ancestor))
            return editor->getLocalArea (this, getLocalBounds().toFloat());

    return {};
}
