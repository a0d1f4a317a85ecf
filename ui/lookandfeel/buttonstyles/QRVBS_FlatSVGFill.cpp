/*
 * Paints an elliptical plate and then a recoloured icon on top of it. Two colour sets are at work:
 * the plate follows the toggle state alone, while the icon also answers to hover.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGFill.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatSVGFill::QRVBS_FlatSVGFill (QRVButton* owner)
    : QRVButtonStyleBase (owner),
      mPlateOffColour (Colors::MONO_800),
      mPlateOnColour (Colors::MONO_900)
{
    mColors = { Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 };
}

QRVBS_FlatSVGFill::~QRVBS_FlatSVGFill() = default;

void QRVBS_FlatSVGFill::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const bool isOn = mOwner->getToggleState();
    const int w = mOwner->getWidth(), h = mOwner->getHeight();

    // Hover is left out here; it shows on the icon only.
    g.setColour (isOn ? mPlateOnColour : mPlateOffColour);
    // On a square button the ellipse is a circle. The clamps keep a negative size out of the fill.
    g.fillEllipse (0.0f, 0.0f, (float) juce::jmax (w, 0), (float) juce::jmax (h, 0));

    mIcon.setColour (QRVButtonStateColour::plain (mColors, isOn, isMouseOver), false);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) w * 0.5f, (float) h * 0.5f });
}
