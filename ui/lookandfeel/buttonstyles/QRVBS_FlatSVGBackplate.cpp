/*
 * Paints a rounded plate whose colour follows the toggle and hover state, then the icon over it.
 * The plate has to go first, as it would cover the icon.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGBackplate.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatSVGBackplate::QRVBS_FlatSVGBackplate (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    // Alpha 0 makes the idle plate invisible, so paint() needs no branch for "no plate". The cast
    // selects the integer overload of withAlpha; a plain 0 would be ambiguous with the float one.
    mColors = { Colors::MONO_500.withAlpha ((juce::uint8) 0), Colors::MONO_800, Colors::MONO_500, Colors::MONO_600 };
}

QRVBS_FlatSVGBackplate::~QRVBS_FlatSVGBackplate() = default;

void QRVBS_FlatSVGBackplate::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();

    // The on plate shows hovered or not: the on-and-hovered colour is never used.
    const auto plate = mOwner->getToggleState() ? mColors.mOnColour : (isMouseOver ? mColors.mOffHoverColour : mColors.mOffColour);
    g.setColour (plate);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) juce::jmax (w, 0), (float) juce::jmax (h, 0), 4.0f);

    // The icon keeps its own colour.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) w * 0.5f, (float) h * 0.5f });
}
