/*
 * Paints a boxed icon button in which two states show independently: hovering changes the rim, and
 * the toggle state changes the icon, so a button can show both at once.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_CurveCursorModeButton.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_CurveCursorModeButton::QRVBSStrova_CurveCursorModeButton (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    // These two colours serve the rim; the box itself is filled with a fixed colour in paint.
    mColors.mOffColour = Colors::MONO_700;
    mColors.mOffHoverColour = Colors::PURPS_200;
    _castShadow (QRVNewShadowsMode_19);
}

QRVBSStrova_CurveCursorModeButton::~QRVBSStrova_CurveCursorModeButton() = default;

void QRVBSStrova_CurveCursorModeButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    // A width of 30 puts the edges at 0.5 and 29.5, so the one-pixel rim stays inside the button.
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));

    g.setColour (Colors::MONO_800);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (isMouseOver ? mColors.mOffHoverColour : mColors.mOffColour);
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    mIcon.setColour (mOwner->getToggleState() ? Colors::PURPS_200 : Colors::MONO_100, false);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) w * 0.5f, (float) h * 0.5f });
}
