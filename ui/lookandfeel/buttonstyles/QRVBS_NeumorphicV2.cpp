/*
 * Paints a rounded rectangle with an optional icon and caption. Outline and gradients are kept as
 * members: setDarkVariation() sets the gradients' colours, resized() the outline and the
 * gradients' end points, and paint() just picks among them before _paintContent() adds icon and
 * text. A resize has to come before the first paint, or there is no outline to fill.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicV2.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    constexpr float iconTextGap = 8.0f;
}

QRVBS_NeumorphicV2::QRVBS_NeumorphicV2 (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mCornerSize = 4.0f;
    _castShadow (QRVNewShadowsMode_20);
    // Gives the gradients their first colours; resized() moves their points but sets no colours.
    setDarkVariation (false);
}

QRVBS_NeumorphicV2::~QRVBS_NeumorphicV2() = default;

// Can be called again to switch the look: it replaces the gradients outright but asks for no
// repaint. The flag changes the off fill alone.
void QRVBS_NeumorphicV2::setDarkVariation (bool dark)
{
    using namespace QRVButtonStyleHelpers;

    // The far edge inside a one-pixel border: 79 for a width of 80, and 1 for a width of 0.
    const auto right = (float) (juce::jmax (mOwner->getWidth() - 2, 0) + 1);
    const auto bottom = (float) (juce::jmax (mOwner->getHeight() - 2, 0) + 1);

    mOffFill = dark ? linear (Colors::MONO_800, 1.0f, 1.0f, Colors::MONO_900, 1.0f, bottom)
                    : linear (Colors::MONO_600, 1.0f, 1.0f, Colors::MONO_700, 1.0f, bottom);
    mOffRim = linear (Colors::MONO_400, 1.0f, 1.0f, Colors::MONO_600, 1.0f, bottom);
    // This and the highlight rim start out diagonal and stay so until the next resized(), which
    // makes them vertical.
    mOnFill = linear (Colors::PURPS_200, 1.0f, 1.0f, Colors::PURPS_400, right, bottom);
    mHighlightRim = linear (Colors::BLUE_300, 1.0f, 1.0f, Colors::PURPS_200, right, bottom);
}

void QRVBS_NeumorphicV2::resized()
{
    const auto w = (float) juce::jmax (mOwner->getWidth() - 1, 0);
    const auto h = (float) juce::jmax (mOwner->getHeight() - 1, 0);

    mOutline.clear();
    // The corner is capped at half of each side: a 60 x 7 button has h = 6 and gets 3 instead of
    // 4.
    mOutline.addRoundedRectangle (0.5f, 0.5f, w, h, juce::jmin (mCornerSize, w * 0.5f, h * 0.5f));
    mShadow->setShadowPath (mOutline);

    // Every gradient runs top to bottom after a resize; their colours stay.
    const juce::Point<float> top { 1.0f, 1.0f }, bottom { 1.0f, (float) (juce::jmax (mOwner->getHeight() - 2, 0) + 1) };
    // The list holds pointers so that the members themselves are changed, not copies.
    for (auto* gradient : { &mOffFill, &mOffRim, &mOnFill, &mHighlightRim })
    {
        gradient->point1 = top;
        gradient->point2 = bottom;
    }
}

void QRVBS_NeumorphicV2::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const bool isOn = mOwner->getToggleState();
    fill (g, mOutline, isOn ? mOnFill : mOffFill);
    // Once the button is on, hover makes no difference.
    rim (g, mOutline, isOn || isMouseOver ? mHighlightRim : mOffRim);

    _paintContent (g, mOwner->getWidth(), mOwner->getHeight());
}

void QRVBS_NeumorphicV2::_paintContent (juce::Graphics& g, int width, int height)
{
    using namespace QRVButtonStyleHelpers;

    const auto& font = QRVInterfaceDefines::Fonts::INTERTEXT_BASE();
    const auto text = mOwner->getButtonText();
    const auto centre = juce::Point<float> ((float) width * 0.5f, (float) height * 0.5f);

    auto* icon = mIcon.getDrawable();
    // Having no drawing is a normal case: the text is then centred alone, even if it is empty.
    if (icon == nullptr)
    {
        drawCentredText (g, text, font, Colors::MONO_100, width, height);
        return;
    }

    if (text.isEmpty())
    {
        paintIconCentredOn (g, mIcon, centre);
        return;
    }

    // Icon, gap and text form one group centred on the button.
    const auto iconWidth = icon->getDrawableBounds().getWidth();
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();

    // Example: width 100, icon 16, text 40. The centre is 50 - 28 + 8 - 4 = 26, so the icon spans
    // 18 to 34, the text starts at 42 and ends at 82, and the group's middle is 50.
    const auto iconCentreX = centre.x - (iconWidth + textWidth) * 0.5f + iconWidth * 0.5f - iconTextGap * 0.5f;
    paintIconCentredOn (g, mIcon, { iconCentreX, centre.y });

    g.setColour (Colors::MONO_100);
    g.setFont (font);
    // Rounded because this drawText overload takes whole pixels.
    const auto textX = juce::roundToInt (iconCentreX + iconWidth * 0.5f + iconTextGap);
    g.drawText (text, textX, 0, width, height, juce::Justification::centredLeft, true);
}
