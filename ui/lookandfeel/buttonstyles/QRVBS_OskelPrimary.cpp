/*
 * Paints plate, text and icon in that order, working out each position from the owner's present
 * size, so no layout is kept between paints. Whether the text is blank decides where the icon
 * goes.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelPrimary.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/lookandfeel/buttonstyles/QRVOskelPainting.h"
#include "ui/widgets/controls/QRVButton.h"

namespace
{
    const juce::Colour contentColour { 0xFFD9D9D9u };
}

QRVBS_OskelPrimary::QRVBS_OskelPrimary (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mCornerSize = 5.0f;
    mFont = QRVInterfaceDefines::Fonts::MONOTEXT_BASE();
}

QRVBS_OskelPrimary::~QRVBS_OskelPrimary() = default;

void QRVBS_OskelPrimary::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    // Both hover colours keep their grey and drop to alpha 0x4C, 76 of 255 or about 30 percent, so
    // what lies behind shows through.
    QRVOskelPainting::paintPlate (g, w, h, mCornerSize, juce::Colour (isMouseOver ? 0x4C494949u : 0xFF494949u),
                                  juce::Colour (isMouseOver ? 0x4CACACACu : 0xFFACACACu));

    const auto text = mOwner->getButtonText();
    const bool hasText = text.trim().isNotEmpty();

    if (hasText)
    {
        g.setColour (contentColour);
        g.setFont (mFont);
        g.drawText (text.toUpperCase(), 0, 0, w, h, juce::Justification::centred, true);
    }

    if (mIcon.getData() != nullptr)
    {
        mIcon.setColour (contentColour, false);
        // On a 120 by 30 button the icon centres on (17, 15) beside text and on (60, 15) alone.
        const auto centre = hasText ? juce::Point<float> ((float) (2 + h / 2), (float) (h / 2)) : juce::Point<float> ((float) (w / 2), (float) (h / 2));
        QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, centre);
    }
}
