/*
 * Looks up one colour from the toggle state and the hover, then paints the icon and the caption
 * with it. No background is drawn, so whatever lies behind the button shows through.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_InstrumentTabButton.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_InstrumentTabButton::QRVBSStrova_InstrumentTabButton (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    // The on pair mirrors the off pair, so a hover swaps light and grey in either state.
    mColors = { Colors::MONO_300, Colors::MONO_100, Colors::MONO_100, Colors::MONO_300 };
}

QRVBSStrova_InstrumentTabButton::~QRVBSStrova_InstrumentTabButton() = default;

void QRVBSStrova_InstrumentTabButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto colour = QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);

    mIcon.setColour (colour, false);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { 16.0f, 15.0f });

    g.setColour (colour);
    g.setFont (mFont);
    // The text is centred over the full width, with no room set aside for the icon.
    g.drawText (mOwner->getButtonText(), 0, 0, mOwner->getWidth(), 31, juce::Justification::centred, true);
}
