/*
 * Paints a round-ended body, an inner ellipse while the button is on, and the caption above both.
 * resized() prepares the outline used by the shadow and the body fill; paint() depends on it and
 * passes the text to _drawText(), which chooses between plain text and text with music signs.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicTextAlt1.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_NeumorphicTextAlt1::QRVBS_NeumorphicTextAlt1 (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    _castShadow (QRVNewShadowsMode_15);
}

QRVBS_NeumorphicTextAlt1::~QRVBS_NeumorphicTextAlt1() = default;

void QRVBS_NeumorphicTextAlt1::resized()
{
    // Half the height as corner size gives fully rounded ends, whatever the height.
    mOutline = QRVButtonStyleHelpers::createInsetRoundedRectangle (mOwner->getWidth(), mOwner->getHeight(), (float) mOwner->getHeight() * 0.5f);
    mShadow->setShadowPath (mOutline);
}

void QRVBS_NeumorphicTextAlt1::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto fw = (float) w, fh = (float) h;

    if (! mOwner->getToggleState())
    {
        fill (g, mOutline, Colors::MONO_600);
        // Hover adds the rim; without it an off button is the flat body alone.
        if (isMouseOver)
            rim (g, mOutline, Colors::PURPS_200);
    }
    else
    {
        // Only the body changes with hover here, and the lens keeps its gradient.
        if (isMouseOver)
            fill (g, mOutline, Colors::MONO_000);
        else
            fill (g, mOutline, linear (Colors::BLUE_300, 0.0f, 0.0f, Colors::PURPS_200, fw, fh));

        // The lens is drawn over the body and casts no shadow of its own.
        juce::Path lens;
        // Leaves two pixels of body on each side; the clamps give an empty lens when the button is
        // under 4 pixels wide or high.
        lens.addEllipse (2.0f, 2.0f, (float) juce::jmax (w - 4, 0), (float) juce::jmax (h - 4, 0));
        fill (g, lens, linear (Colors::PURPS_200, 0.0f, 0.0f, Colors::PURPS_400, fw, fh));
    }

    _drawText (g, w, h);
}

void QRVBS_NeumorphicTextAlt1::_drawText (juce::Graphics& g, int width, int height) const
{
    using namespace QRVButtonStyleHelpers;

    const auto& font = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    if (! mUseMusicNoteText)
    {
        drawCentredText (g, mOwner->getButtonText(), font, Colors::MONO_000, width, height);
        return;
    }

    // The helper's result carries its own font and colour, so neither is set on the graphics
    // context.
    auto text = QRVGraphicHelpers::escapeMusicalNotes (mOwner->getButtonText(), font, Colors::MONO_000);
    // Centres the text both ways, to match the plain branch.
    text.setJustification (juce::Justification::centred);
    text.draw (g, juce::Rectangle<int> (width, height).toFloat());
}
