/*
 * Picks one of two icons by the toggle state, colours it and draws it on the button's middle. The
 * icon not shown keeps its former colour until its turn comes.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatDualSVG.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatDualSVG::QRVBS_FlatDualSVG (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_100, Colors::MONO_300, Colors::MONO_400, Colors::PURPS_200 };
}

QRVBS_FlatDualSVG::~QRVBS_FlatDualSVG() = default;

void QRVBS_FlatDualSVG::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool isOn = mOwner->getToggleState();
    // The press is tested before the state, so even an off button shows PURPS_200 while held down.
    const auto colour = isButtonDown ? mColors.mOnHoverColour : QRVButtonStateColour::plain (mColors, isOn, isMouseOver);

    // A reference, so the colour is set on the member itself and not on a copy.
    auto& icon = isOn ? mSecondIcon : mIcon;
    icon.setColour (colour, false);
    QRVButtonStyleHelpers::paintIconCentredOn (g, icon, { (float) mOwner->getWidth() * 0.5f, (float) mOwner->getHeight() * 0.5f });
}
