/*
 * Lays out an icon and a caption as one group and paints both in a single state colour. paint()
 * asks getLayout() for the positions each time and nothing is cached, so a new size, text, gap or
 * justification counts from the next paint without a resize.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatSVGText.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

#include <cmath>

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatSVGText::QRVBS_FlatSVGText (QRVButton* owner)
    : QRVButtonStyleBase (owner),
      mTextFont (QRVInterfaceDefines::Fonts::INTERTEXT_BASE())
{
    mColors = { Colors::MONO_000, Colors::MONO_200, Colors::MONO_400, Colors::PURPS_200 };
}

QRVBS_FlatSVGText::~QRVBS_FlatSVGText() = default;

QRVBS_FlatSVGText::Layout QRVBS_FlatSVGText::getLayout() const
{
    Layout layout;
    const auto w = (float) mOwner->getWidth(), h = (float) mOwner->getHeight();

    // A fixed width, 0 included, wins over the drawing and shifts the layout only; the icon is not
    // scaled here.
    if (mIconWidth != -1)
        layout.iconWidth = (float) mIconWidth;
    else if (auto* drawable = mIcon.getDrawable())
        layout.iconWidth = drawable->getDrawableBounds().getWidth();
    // Without a parsed drawing the icon takes no room.

    // Measured in INTERTEXT_BASE whatever the text font is.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (QRVInterfaceDefines::Fonts::INTERTEXT_BASE(), mOwner->getButtonText(), 0.0f, 0.0f);
    // Rounding up keeps the area from ending a fraction of a pixel short of the measured text.
    layout.textWidth = std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());

    // Example: width 100, icon 16, gap 6 and text 40 leave 38 free. Centred, the group starts at
    // 19, the icon centre is at 27 and the text starts at 41; right-justified, it starts at 38. A
    // group wider than the button makes this negative and overhangs.
    const auto free = w - (layout.iconWidth + (float) mGap + layout.textWidth);
    // Centring is tested before right, so it wins if both flags are set. With neither, groupLeft
    // stays 0 and the group is at the left.
    if ((mJustificationFlags & juce::Justification::horizontallyCentred) != 0)
        layout.groupLeft = free * 0.5f;
    else if ((mJustificationFlags & juce::Justification::right) != 0)
        layout.groupLeft = free;
    layout.groupLeft += (float) mXOffset;

    layout.textArea = { layout.groupLeft + layout.iconWidth + (float) mGap, 0.0f, juce::jmax (layout.textWidth, 0.0f), juce::jmax (h, 0.0f) };
    layout.iconCentre = { layout.groupLeft + juce::jmax (layout.iconWidth, 0.0f) * 0.5f, h * 0.5f };
    return layout;
}

void QRVBS_FlatSVGText::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto colour = isButtonDown ? mColors.mOnHoverColour
                                     : QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);
    const auto layout = getLayout();

    g.setColour (colour);
    g.setFont (mTextFont);
    g.drawText (mOwner->getButtonText(), layout.textArea, juce::Justification::centred, true);

    mIcon.setColour (colour, false);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, layout.iconCentre);
}
