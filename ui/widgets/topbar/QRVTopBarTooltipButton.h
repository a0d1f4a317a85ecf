#pragma once

#include "core/messaging/QRVMessageListener.h"
#include "ui/widgets/controls/QRVButton.h"

/** The tooltip switch of the top bar: a press flips the machine-wide "TOOLTIP_STATE" and posts
    "TOOLTIP_STATE_CHANGED"; the button shows the on colours while tooltips are on. Message thread. */
class QRVTopBarTooltipButton : public QRVButton,
                               public QRVMessageListener
{
public:
    explicit QRVTopBarTooltipButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarTooltipButton() override;

    /** The button's own press handling, then, for any mouse button, the flip. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** "TOOLTIP_STATE_CHANGED": the toggle state follows the setting. */
    void messageReceived (const QRVMessage* message) override;

    inline static const juce::String tooltipStateChangedMessage { "TOOLTIP_STATE_CHANGED" };

private:
    bool _readSetting() const;
};
