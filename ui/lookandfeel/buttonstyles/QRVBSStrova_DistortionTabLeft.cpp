/*
 * Paints a tab whose outline comes from QRVDistortionTabPainting, filled grey only while the tab
 * is off and hovered, with an icon of constant colour on top.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_DistortionTabLeft.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/lookandfeel/buttonstyles/QRVDistortionTabPainting.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_DistortionTabLeft::QRVBSStrova_DistortionTabLeft (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
}

QRVBSStrova_DistortionTabLeft::~QRVBSStrova_DistortionTabLeft() = default;

void QRVBSStrova_DistortionTabLeft::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto outline = QRVDistortionTabPainting::createOutline (w, h, true);

    // Off and at rest it looks as it does when on.
    const bool isGrey = ! mOwner->getToggleState() && isMouseOver;
    QRVDistortionTabPainting::fillThenStroke (g, outline, isGrey ? Colors::MONO_400 : Colors::PURPS_200);

    mIcon.setColour (Colors::MONO_000, false);
    // The icon sits right of the middle: at w 42 its centre is 0.6 * 40 + 1 = 25, not 21. The jmax
    // holds it at 1 when the button is narrower than 2.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { 0.6f * (float) juce::jmax (w - 2, 0) + 1.0f, (float) (h / 2) });
}
