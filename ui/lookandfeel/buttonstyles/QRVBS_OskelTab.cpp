/*
 * Turns toggle state, press and hover into one plate colour and one text colour, then hands both
 * to the shared Oskel painting functions with the owner's present size.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_OskelTab.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVOskelPainting.h"
#include "ui/widgets/controls/QRVButton.h"

QRVBS_OskelTab::QRVBS_OskelTab (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mCornerSize = 5.0f;
    mFont = QRVInterfaceDefines::Fonts::MONOTEXT_BASE();
}

QRVBS_OskelTab::~QRVBS_OskelTab() = default;

void QRVBS_OskelTab::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool isActive = mOwner->getToggleState() || isButtonDown;
    // Inactive and not hovered, the plate has alpha 0 and so is invisible; hovering raises it to
    // 0x4C, about 30 percent, while an active tab goes to a lighter opaque grey.
    const juce::Colour plate = isMouseOver ? juce::Colour (isActive ? 0xFF646464u : 0x4C272727u)
                                           : juce::Colour (isActive ? 0xFF272727u : 0x00272727u);

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    QRVOskelPainting::paintPlate (g, w, h, mCornerSize, plate, plate);
    QRVOskelPainting::paintLabel (g, mOwner->getButtonText(), mFont, juce::Colour (isActive ? 0xFFD9D9D9u : 0x4CD9D9D9u), w, h);
}
