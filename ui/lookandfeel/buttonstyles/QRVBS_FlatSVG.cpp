/*
 * Recolours the single icon from the toggle state and the hover, then draws it with its centre on
 * the button's middle.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVG.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatSVG::QRVBS_FlatSVG (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_000, Colors::MONO_300, Colors::MONO_400, Colors::PURPS_200 };
}

QRVBS_FlatSVG::~QRVBS_FlatSVG() = default;

void QRVBS_FlatSVG::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    mIcon.setColour (QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver), false);
    // Halved as floats, so an odd width keeps its true middle: 25 gives 12.5, not 12.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) mOwner->getWidth() * 0.5f, (float) mOwner->getHeight() * 0.5f });
}
