/*
 * Paints a round-ended body with an icon, adding an inner ellipse while the button is on.
 * resized() stores the outline that the shadow and the body fill share, so it has to run before
 * paint() can show a body.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicSVGAlt1.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_NeumorphicSVGAlt1::QRVBS_NeumorphicSVGAlt1 (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    _castShadow (QRVNewShadowsMode_15);
}

QRVBS_NeumorphicSVGAlt1::~QRVBS_NeumorphicSVGAlt1() = default;

void QRVBS_NeumorphicSVGAlt1::resized()
{
    // A corner radius of half the height rounds the ends fully: 10 on a 20-pixel button.
    mOutline = QRVButtonStyleHelpers::createInsetRoundedRectangle (mOwner->getWidth(), mOwner->getHeight(), (float) mOwner->getHeight() * 0.5f);
    mShadow->setShadowPath (mOutline);
}

void QRVBS_NeumorphicSVGAlt1::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto fw = (float) w, fh = (float) h;

    if (! mOwner->getToggleState())
    {
        // The icon keeps the colour it last had.
        fill (g, mOutline, Colors::MONO_600);
        // Off and not hovered, the body has no rim at all.
        if (isMouseOver)
            rim (g, mOutline, Colors::PURPS_200);
    }
    else
    {
        juce::Path lens;
        // Two pixels in on each side: a 40 x 20 button gets a 36 x 16 lens, and the body shows
        // around it.
        lens.addEllipse (2.0f, 2.0f, (float) juce::jmax (w - 4, 0), (float) juce::jmax (h - 4, 0));

        if (isMouseOver)
        {
            // On hover the lens takes over the gradient that the body has otherwise.
            fill (g, mOutline, Colors::MONO_000);
            fill (g, lens, linear (Colors::PURPS_200, 0.0f, 0.0f, Colors::PURPS_400, fw, fh));
        }
        else
        {
            fill (g, mOutline, linear (Colors::PURPS_200, 0.0f, 0.0f, Colors::PURPS_400, fw, fh));
            fill (g, lens, linear (Colors::BLUE_300, 0.0f, 0.0f, Colors::PURPS_200, fw, fh));
        }
        // Set only while on, so the icon goes on showing MONO_000 after the button is switched
        // off, unless other code recolours it.
        mIcon.setColour (Colors::MONO_000, false);
    }

    // Integer halves, measured inside a one-pixel border: widths 24 and 25 both give 12.
    const auto centre = juce::Point<float> ((float) (1 + juce::jmax (w - 2, 0) / 2), (float) (1 + juce::jmax (h - 2, 0) / 2));
    paintIconCentredOn (g, mIcon, centre);
}
