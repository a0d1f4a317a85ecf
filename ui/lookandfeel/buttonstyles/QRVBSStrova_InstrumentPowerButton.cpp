/*
 * Paints a hover plate first and then an icon and a caption over it. Both take one colour, looked
 * up from the toggle state and the hover, while their places are fixed and do not follow the
 * owner's size.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentPowerButton.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_InstrumentPowerButton::QRVBSStrova_InstrumentPowerButton (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    // The order is off, off hovered, on, on hovered. Both off entries are equal, so hovering an
    // off button changes only the plate.
    mColors = { Colors::MONO_400, Colors::MONO_400, Colors::PURPS_200, Colors::PURPS_100 };
}

QRVBSStrova_InstrumentPowerButton::~QRVBSStrova_InstrumentPowerButton() = default;

void QRVBSStrova_InstrumentPowerButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const auto w = (float) mOwner->getWidth(), h = (float) mOwner->getHeight();

    if (isMouseOver)
    {
        const auto corner = mRoundedCorner ? 7.0f : 0.0f;
        juce::Path plate;
        // The four flags are top left, top right, bottom left and bottom right.
        plate.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, true, false, false, false);
        fill (g, plate, linear (Colors::MONO_700.withAlpha (1.0f), w, h, Colors::MONO_800.withAlpha (1.0f), 0.0f, 0.0f));
    }

    const auto colour = QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);
    mIcon.setColour (colour, false);

    g.setColour (colour);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    // The text box runs from y 6 to 15, so its middle is 10.5, level with the icon's centre.
    g.drawText (mOwner->getButtonText(), 22, 6, 60, 9, juce::Justification::centredLeft, true);
    paintIconCentredOn (g, mIcon, { 11.0f, 10.5f });
}
