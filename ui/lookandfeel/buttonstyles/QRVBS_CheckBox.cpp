/*
 * Paints a box, its check mark and a caption in that order, so the mark lies over the box. The box
 * stays at a fixed height while the caption is centred in the owner's height, so the two line up
 * at a height of about 24.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_CheckBox.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_CheckBox::QRVBS_CheckBox (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 };
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    // Fills the base's icon slot with the check mark, so that icon is not free for a picture of
    // the owner's.
    mIcon.setData (BinaryData::Checkbox_Check_svg, (size_t) BinaryData::Checkbox_Check_svgSize);
}

QRVBS_CheckBox::~QRVBS_CheckBox() = default;

void QRVBS_CheckBox::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const bool isOn = mOwner->getToggleState();
    const bool active = isMouseOver || isButtonDown;

    g.setColour (isOn ? (active ? mColors.mOnHoverColour : mColors.mOnColour) : (active ? mColors.mOffHoverColour : mColors.mOffColour));
    g.fillRoundedRectangle (0.0f, 4.0f, 16.0f, 16.0f, 4.0f);

    // The white check mark in its own colours.
    if (isOn)
        QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { 8.0f, 13.0f });

    g.setColour (Colors::MONO_000);
    g.setFont (mFont);
    // Leaves 8 pixels after the box, which ends at 16; a button narrower than 24 gets an empty
    // text box rather than a negative one.
    g.drawText (mOwner->getButtonText(), 24, 0, juce::jmax (w - 24, 0), h, juce::Justification::centredLeft, true);
}
