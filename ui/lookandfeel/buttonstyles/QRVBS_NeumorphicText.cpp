/*
 * Paints a pill with a gradient body, a rim and centred text. resized() builds the pill once for
 * the shadow, the fill and the rim, while the gradients are made again on each paint from the
 * current size. A press is handled before the toggle state and ignores hover.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicText.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_NeumorphicText::QRVBS_NeumorphicText (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    _castShadow (QRVNewShadowsMode_10);
}

QRVBS_NeumorphicText::~QRVBS_NeumorphicText() = default;

void QRVBS_NeumorphicText::resized()
{
    mOutline = QRVButtonStyleHelpers::createPill (mOwner->getWidth(), mOwner->getHeight());
    // The shadow gets its path here only, so a change to the outline elsewhere would leave it with
    // the old shape.
    mShadow->setShadowPath (mOutline);
}

void QRVBS_NeumorphicText::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto fw = (float) w, fh = (float) h;
    const auto halfW = (float) (w / 2);
    const bool isOn = mOwner->getToggleState();

    // Both points share one x, which makes the gradient vertical.
    const auto offFill = linear (Colors::MONO_600, halfW, 0.0f, Colors::MONO_700, halfW, fh);
    // On an 80 x 24 button this diagonal runs from (2, 2) to (76, 20).
    const auto onFill = linear (Colors::BLUE_300, 2.0f, 2.0f, Colors::PURPS_200, fw - 4.0f, fh - 4.0f);

    if (isButtonDown)
    {
        // The end points are those of onFill with the colours swapped, so the shading appears to
        // flip while the button is held.
        fill (g, mOutline, linear (Colors::PURPS_200, 2.0f, 2.0f, Colors::BLUE_300, fw - 4.0f, fh - 4.0f));
        rim (g, mOutline, Colors::PURPS_100);
    }
    else if (! isOn)
    {
        fill (g, mOutline, offFill);
        if (isMouseOver)
            rim (g, mOutline, Colors::PURPS_200);
        else
            rim (g, mOutline, linear (Colors::MONO_400, halfW, 0.0f, Colors::MONO_600, halfW, fh));
    }
    else
    {
        fill (g, mOutline, onFill);
        if (isMouseOver)
            rim (g, mOutline, Colors::MONO_000);
        else
            rim (g, mOutline, linear (Colors::PURPS_200, 2.0f, 2.0f, Colors::PURPS_400, fw - 4.0f, fh - 4.0f));
    }

    // Drawn last so that the body does not cover it; the colour is the same in each state.
    drawCentredText (g, mOwner->getButtonText(), mFont, Colors::MONO_000, w, h);
}
