/*
 * Draws a pill, a caption and a chevron at fixed places measured from the top left corner. One
 * state colour is looked up for each paint and shared by caption and chevron, while the pill keeps
 * its own colour in every state.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TagChoicePresetPopup.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_TagChoicePresetPopup::QRVBSStrova_TagChoicePresetPopup (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    mColors = { Colors::MONO_300, Colors::MONO_100, Colors::MONO_100, Colors::MONO_300 };
    mShadow->attachToComponent (owner);
    mShadow->setShadowEnabled (false, true);
    // The chevron is this style's own drawing; the base's icon is not painted here.
    mChevron.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
}

QRVBSStrova_TagChoicePresetPopup::~QRVBSStrova_TagChoicePresetPopup() = default;

void QRVBSStrova_TagChoicePresetPopup::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    g.setColour (Colors::MONO_900);
    // A radius of 15 is half the pill's height of 30, which makes both ends full half circles.
    g.fillRoundedRectangle (getButtonSize().toFloat(), 15.0f);

    const auto colour = QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver || isButtonDown);
    g.setColour (colour);
    g.setFont (mFont);
    // The text ends at 11 + 91 = 102, just where the chevron's box begins; a longer text is
    // shortened with an ellipsis.
    g.drawText (mOwner->getButtonText(), 11, 8, 91, 14, juce::Justification::centredLeft, true);

    mChevron.setColour (colour, false);
    QRVButtonStyleHelpers::paintIconFittedInto (g, mChevron, { 102.0f, 12.0f, 12.0f, 7.0f });
}
