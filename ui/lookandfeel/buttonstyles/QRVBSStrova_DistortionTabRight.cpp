/*
 * Draws one tab from an outline that is rebuilt out of the owner's size on every paint, so a
 * resize leaves nothing stale here. The toggle state alone picks the body, the hover alone the
 * icon's colour.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_DistortionTabRight.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/lookandfeel/buttonstyles/QRVDistortionTabPainting.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_DistortionTabRight::QRVBSStrova_DistortionTabRight (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
}

QRVBSStrova_DistortionTabRight::~QRVBSStrova_DistortionTabRight() = default;

void QRVBSStrova_DistortionTabRight::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto outline = QRVDistortionTabPainting::createOutline (w, h, false);

    if (mOwner->getToggleState())
        QRVDistortionTabPainting::fillThenStroke (g, outline, Colors::PURPS_200);
    else
        QRVDistortionTabPainting::strokeThenFill (g, outline, Colors::MONO_900);

    mIcon.setColour (isMouseOver ? Colors::MONO_300 : Colors::MONO_100, false);
    // At a width of 102 the centre is 0.4 * 100 + 1 = 41. jmax keeps the inset width from going
    // negative below 2 pixels.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { 0.4f * (float) juce::jmax (w - 2, 0) + 1.0f, (float) (h / 2) });
}
