/*
 * Keeps a button's toggle state equal to a stored setting that other code may change too. A press
 * writes the inverted setting, updates the button and posts a message; on that message the button
 * reads the setting again. The setting is the one source of truth, so the toggle state is never
 * used to work out the next value.
 */
#include "ui/widgets/topbar/QRVTopBarTooltipButton.h"

#include "BinaryData.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessage.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/tooltips/QRVGlobalTooltips.h"
#include "ui/widgets/topbar/QRVTopBarButtonHelpers.h"

QRVTopBarTooltipButton::QRVTopBarTooltipButton (QRVProcessorInterface* processorInterface)
    : QRVButton (processorInterface),
      QRVMessageListener (processorInterface)
{
    QRVTopBarButtonHelpers::setUp (*this, QRVButtonStyle::FlatSVGAlt,
                                   BinaryData::Question_Effect_Topbar_svg, BinaryData::Question_Effect_Topbar_svgSize);
    setTooltip (QRVGlobalTooltips::TooltipMode);
    // The state follows the setting, which the press flips; a click itself toggles nothing.
    setClickingTogglesState (false);
    // The first state is read directly, as messages only report later changes;
    // dontSendNotification keeps this from counting as a click.
    setToggleState (_readSetting(), juce::dontSendNotification);
    listenToMessage (tooltipStateChangedMessage);
}

QRVTopBarTooltipButton::~QRVTopBarTooltipButton() = default;

void QRVTopBarTooltipButton::mouseDown (const juce::MouseEvent& event)
{
    QRVButton::mouseDown (event);

    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    if (settings == nullptr)
        return;

    // With the setting at false, a press stores true and lights the button.
    const bool newState = ! _readSetting();
    settings->setSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, newState);
    setToggleState (newState, juce::dontSendNotification);

    // Posted after the setting is written, so a listener that reads it on receipt finds the new
    // value. Without a bus, this button has still updated itself above.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (tooltipStateChangedMessage);
}

void QRVTopBarTooltipButton::messageReceived (const QRVMessage* message)
{
    if (message != nullptr && message->mName == tooltipStateChangedMessage)
        setToggleState (_readSetting(), juce::dontSendNotification);
}

bool QRVTopBarTooltipButton::_readSetting() const
{
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    // Without a settings object, or with nothing stored yet, the answer is false.
    return settings != nullptr && (bool) settings->getSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, false);
}
