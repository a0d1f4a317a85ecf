/*
 * Strokes the pill in the unturned space, then turns the context for the text alone and restores
 * it at the end.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_VerticalPill.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_VerticalPill::QRVBS_VerticalPill (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_500, Colors::MONO_700, Colors::PURPS_200, Colors::PURPS_100 };
}

QRVBS_VerticalPill::~QRVBS_VerticalPill() = default;

void QRVBS_VerticalPill::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();

    g.setColour (mColors.getColour (mOwner, isMouseOver, isButtonDown));
    // The half-pixel inset centres the one-pixel line on whole pixels, keeping it sharp and inside
    // the button.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), 9.0f, 1.0f);

    // A quarter turn anticlockwise about the middle: the text box turns with it and stays centred.
    const auto quarterTurn = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) (w / 2), (float) (h / 2));
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (quarterTurn);
    g.setColour (Colors::MONO_100);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    // On a 20 by 80 button the turned box is 80 by 20 about the same middle, so the text gets the
    // long side as its width; the context's turn then brings the box back over the button.
    g.drawText (mOwner->getButtonText(), juce::Rectangle<float> ((float) w, (float) h).transformedBy (quarterTurn),
                juce::Justification::centred, true);
}
