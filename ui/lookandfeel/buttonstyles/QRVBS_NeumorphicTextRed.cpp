/*
 * Paints a pill with a rim and centred text, whose on state is a red and orange gradient.
 * resized() stores the outline for the shadow and for paint(), which fills it first and strokes
 * the rim over the fill. Hover alters the rim alone.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextRed.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_NeumorphicTextRed::QRVBS_NeumorphicTextRed (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    _castShadow (QRVNewShadowsMode_10);
}

QRVBS_NeumorphicTextRed::~QRVBS_NeumorphicTextRed() = default;

void QRVBS_NeumorphicTextRed::resized()
{
    mOutline = QRVButtonStyleHelpers::createPill (mOwner->getWidth(), mOwner->getHeight());
    mShadow->setShadowPath (mOutline);
}

void QRVBS_NeumorphicTextRed::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto fw = (float) w, fh = (float) h;
    const auto halfW = (float) (w / 2);

    if (! mOwner->getToggleState())
    {
        fill (g, mOutline, linear (Colors::MONO_600, halfW, 0.0f, Colors::MONO_700, halfW, fh));
        // The hover rim already shows RED_100, the colour at which the on gradient starts.
        if (isMouseOver)
            rim (g, mOutline, Colors::RED_100);
        else
            rim (g, mOutline, linear (Colors::MONO_400, halfW, 0.0f, Colors::MONO_600, halfW, fh));
    }
    else
    {
        // On an 80 x 24 button the shading runs from (2, 2) to (76, 20); beyond these points the
        // end colours continue.
        fill (g, mOutline, linear (Colors::RED_100, 2.0f, 2.0f, Colors::ORANGE_100, fw - 4.0f, fh - 4.0f));
        if (isMouseOver)
            rim (g, mOutline, Colors::MONO_000);
        else
            rim (g, mOutline, linear (Colors::ORANGE_100, 2.0f, 2.0f, Colors::RED_100, fw - 4.0f, fh - 4.0f));
    }

    // The text comes last, over the fill, in the same colour on or off.
    drawCentredText (g, mOwner->getButtonText(), QRVInterfaceDefines::Fonts::INTERTEXT_SM(), Colors::MONO_000, w, h);
}
