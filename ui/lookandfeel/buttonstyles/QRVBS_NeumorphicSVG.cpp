/*
 * Paints a round, shaded disc with an icon on it. resized() builds the disc's outline and hands it
 * to the shadow; paint() then fills and rims that same outline, so body, rim and shadow line up.
 * Until resized() has run the outline is empty and only the icon can show.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVG.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_NeumorphicSVG::QRVBS_NeumorphicSVG (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    // All four start equal, so the icon looks the same in each state until they are changed.
    mColors = { Colors::MONO_000, Colors::MONO_000, Colors::MONO_000, Colors::MONO_000 };
    _castShadow (QRVNewShadowsMode_10);
}

QRVBS_NeumorphicSVG::~QRVBS_NeumorphicSVG() = default;

void QRVBS_NeumorphicSVG::resized()
{
    // Without the clear, each resize would add another ellipse to the old ones.
    mOutline.clear();
    // Inset by half a pixel for the rim: a 24-pixel disc spans 0.5 to 23.5.
    mOutline.addEllipse (0.5f, 0.5f, (float) (mOwner->getWidth() - 1), (float) (mOwner->getHeight() - 1));
    mShadow->setShadowPath (mOutline);
}

void QRVBS_NeumorphicSVG::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto right = (float) (w - 2), bottom = (float) (h - 2);
    const bool isOn = mOwner->getToggleState();

    if (! isOn)
    {
        fill (g, mOutline, linear (Colors::MONO_700, 1.0f, 1.0f, Colors::MONO_800, right, bottom));
        rim (g, mOutline, isMouseOver ? Colors::PURPS_200 : Colors::MONO_900);
        mIcon.setColour (isMouseOver ? mColors.mOffHoverColour : mColors.mOffColour, false);
    }
    else
    {
        fill (g, mOutline, linear (Colors::BLUE_300, 1.0f, 1.0f, Colors::PURPS_200, right, bottom));
        // Hovered, the rim is one flat colour; otherwise it is a gradient along the same diagonal
        // as the fill.
        if (isMouseOver)
            rim (g, mOutline, Colors::MONO_100);
        else
            rim (g, mOutline, linear (Colors::PURPS_200, 1.0f, 1.0f, Colors::PURPS_400, right, bottom));
        mIcon.setColour (isMouseOver ? mColors.mOnHoverColour : mColors.mOnColour, false);
    }

    paintIconCentredOn (g, mIcon, { (float) (w / 2), (float) (h / 2) });
}
