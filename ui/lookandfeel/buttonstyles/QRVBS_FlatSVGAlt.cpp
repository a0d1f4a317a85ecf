/*
 * Paints a button that is just an icon. Each paint works out one colour from the toggle, hover and
 * press state, puts it on the icon, then draws the icon centred on the button.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGAlt.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatSVGAlt::QRVBS_FlatSVGAlt (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_100, Colors::MONO_300, Colors::YELLOW_100, Colors::YELLOW_200 };
}

QRVBS_FlatSVGAlt::~QRVBS_FlatSVGAlt() = default;

void QRVBS_FlatSVGAlt::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // A press is tested first, so it hides both the toggle state and the hover.
    const auto colour = isButtonDown ? mColors.mOnHoverColour
                                     : QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);
    mIcon.setColour (colour, false);
    // Float halves: a 25-pixel button centres the icon on 12.5.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) mOwner->getWidth() * 0.5f, (float) mOwner->getHeight() * 0.5f });
}
