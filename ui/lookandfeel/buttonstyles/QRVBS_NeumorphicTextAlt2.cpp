/*
 * Paints a pill with a rim and centred text, flat while off and shaded while on. The outline comes
 * from resized(), which shares it with the shadow, so paint() needs a resize to have happened
 * first. Unlike the body, the rim changes with hover in both toggle states.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextAlt2.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_NeumorphicTextAlt2::QRVBS_NeumorphicTextAlt2 (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    _castShadow (QRVNewShadowsMode_12);
}

QRVBS_NeumorphicTextAlt2::~QRVBS_NeumorphicTextAlt2() = default;

void QRVBS_NeumorphicTextAlt2::resized()
{
    mOutline = QRVButtonStyleHelpers::createPill (mOwner->getWidth(), mOwner->getHeight());
    mShadow->setShadowPath (mOutline);
}

void QRVBS_NeumorphicTextAlt2::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto fw = (float) w, fh = (float) h;
    // Used as the x of both gradient points, so the off rim shades straight down.
    const auto halfW = (float) (w / 2);

    if (! mOwner->getToggleState())
    {
        fill (g, mOutline, Colors::MONO_600);
        if (isMouseOver)
            rim (g, mOutline, Colors::PURPS_200);
        else
            rim (g, mOutline, linear (Colors::MONO_400, halfW, 0.0f, Colors::MONO_600, halfW, fh));
    }
    else
    {
        // The diagonal stops short of the corner: (2, 2) to (76, 20) on an 80 x 24 button.
        fill (g, mOutline, linear (Colors::BLUE_300, 2.0f, 2.0f, Colors::PURPS_200, fw - 4.0f, fh - 4.0f));
        if (isMouseOver)
            rim (g, mOutline, Colors::MONO_000);
        else
            rim (g, mOutline, linear (Colors::PURPS_200, 2.0f, 2.0f, Colors::PURPS_400, fw - 4.0f, fh - 4.0f));
    }

    // One text colour serves both states, so it has to stay readable on both bodies.
    drawCentredText (g, mOwner->getButtonText(), QRVInterfaceDefines::Fonts::INTERTEXT_SM(), Colors::MONO_000, w, h);
}
