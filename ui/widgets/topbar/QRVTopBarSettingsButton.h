#pragma once

#include "ui/widgets/controls/QRVButton.h"

/** The settings (gear) button of the top bar. It acts on a completed click through onClick, which
    its owner, the preset bar, installs: refresh the settings menu's ticks and show the menu at this
    button. Message thread. */
class QRVTopBarSettingsButton : public QRVButton
{
public:
    explicit QRVTopBarSettingsButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarSettingsButton() override;
};
