/*
 * Paints a lone icon in colours written into paint() itself, so changing the style's state colours
 * has no effect here. The choice is made afresh on each paint and put on the icon just before it
 * is drawn.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGPrimaryColor.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatSVGPrimaryColor::QRVBS_FlatSVGPrimaryColor (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
}

QRVBS_FlatSVGPrimaryColor::~QRVBS_FlatSVGPrimaryColor() = default;

void QRVBS_FlatSVGPrimaryColor::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool isOn = mOwner->getToggleState();
    juce::Colour colour;
    // The press comes first and wins over the toggle state; a pressed button looks the same as one
    // that is on and hovered.
    if (isButtonDown)
        colour = Colors::MONO_000;
    else if (! isOn)
        colour = isMouseOver ? Colors::PURPS_200 : Colors::PURPS_100;
    else
        colour = isMouseOver ? Colors::MONO_000 : Colors::MONO_400;

    mIcon.setColour (colour, false);
    // Integer halves: on a 25-pixel button the icon sits on 12, not 12.5.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) (mOwner->getWidth() / 2), (float) (mOwner->getHeight() / 2) });
}
