/*
 * Sets up a flat icon button whose constructor fixes only its look, click behaviour and tooltip;
 * the action itself is installed from outside.
 */
#include "ui/widgets/topbar/QRVTopBarSettingsButton.h"

#include "BinaryData.h"
#include "ui/widgets/topbar/QRVTopBarButtonHelpers.h"

QRVTopBarSettingsButton::QRVTopBarSettingsButton (QRVProcessorInterface* processorInterface)
    : QRVButton (processorInterface)
{
    QRVTopBarButtonHelpers::setUp (*this, QRVButtonStyle::FlatSVG,
                                   BinaryData::Strova_TopBar_Global_Settings_Icon_svg, BinaryData::Strova_TopBar_Global_Settings_Icon_svgSize);
    // A click leaves no lasting on state behind.
    setClickingTogglesState (false);
    // A completed click, on release, as for any button.
    setTriggeredOnMouseDown (false);
    setTooltip ("Settings");
}

QRVTopBarSettingsButton::~QRVTopBarSettingsButton() = default;
