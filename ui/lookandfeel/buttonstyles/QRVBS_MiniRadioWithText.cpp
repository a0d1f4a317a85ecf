/*
 * Paints a small radio dot with a caption to its right. One state colour is set on the graphics
 * context and serves the fill, the outline and the text.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_MiniRadioWithText.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_MiniRadioWithText::QRVBS_MiniRadioWithText (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_000, Colors::MONO_200, Colors::PURPS_200, Colors::PURPS_100 };
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
}

QRVBS_MiniRadioWithText::~QRVBS_MiniRadioWithText() = default;

void QRVBS_MiniRadioWithText::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const bool isOn = mOwner->getToggleState();
    // Integer halving keeps the dot on whole pixels: heights 20 and 21 both give y 7.
    const juce::Rectangle<float> dot (1.0f, (float) (h / 2 - 3), 6.0f, 6.0f);

    g.setColour (QRVButtonStateColour::plain (mColors, isOn, isMouseOver));
    if (isOn)
        g.fillEllipse (dot);
    // The line straddles the dot's edge and reaches from x 0.5 to 7.5, so the left margin of 1
    // keeps it inside the button.
    g.drawEllipse (dot, 1.0f);

    g.setFont (mFont);
    // The clamp gives a button narrower than 12 pixels an empty text area.
    g.drawText (mOwner->getButtonText(), 12, 0, juce::jmax (w - 12, 0), h, juce::Justification::centredLeft, true);
}
