/*
 * Colours an icon and a caption alike from the state, then hands over to one of two layouts,
 * chosen by the stacked flag. The colour and font are set on the graphics context before that, and
 * both layouts rely on them. The constructor sets no colours of its own, so the lookup uses
 * whatever mColors holds at paint time.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_TextAndSVGCentered.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

QRVBSStrova_TextAndSVGCentered::QRVBSStrova_TextAndSVGCentered (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    mShadow->attachToComponent (owner);
    mShadow->setShadowEnabled (false, true);
}

QRVBSStrova_TextAndSVGCentered::~QRVBSStrova_TextAndSVGCentered() = default;

void QRVBSStrova_TextAndSVGCentered::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto colour = QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);
    mIcon.setColour (colour, false);
    g.setColour (colour);
    g.setFont (mFont);

    if (mStacked)
        _paintStacked (g, mOwner->getButtonText(), mOwner->getWidth(), mOwner->getHeight());
    else
        _paintSideBySide (g, mOwner->getButtonText(), mOwner->getWidth(), mOwner->getHeight());
}

void QRVBSStrova_TextAndSVGCentered::_paintSideBySide (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Rounded up so that the cast to int below cannot make the box narrower than the text and
    // bring on an ellipsis.
    const auto textWidth = std::ceil (mFont.getStringWidthFloat (text));
    const auto* drawable = mIcon.getDrawable();
    const auto iconWidth = drawable != nullptr ? drawable->getDrawableBounds().getWidth() : 0.0f;

    // With a width of 100, a text of 40, an icon of 13 and a gap of 7, x0 is (100 - 60) / 2 = 20:
    // the icon centres on 26.5 and the text starts at 40. A group wider than the button gives a
    // negative x0 and spills over both sides.
    const auto x0 = ((float) width - (textWidth + iconWidth + mIconGap)) / 2.0f;
    g.drawText (text, (int) (x0 + iconWidth + mIconGap + mIconOffset), 0, (int) textWidth, height, juce::Justification::centredLeft, true);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { x0 + iconWidth / 2.0f + mIconOffset, (float) (height / 2) });
}

void QRVBSStrova_TextAndSVGCentered::_paintStacked (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // At a height of 40 the text fills 20 to 40 and the icon centres on y 10. The offset moves
    // only the icon here, not the text.
    const int half = juce::jmax (height / 2, 0);
    g.drawText (text, 0, half, width, half, mJustification, true);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) (width / 2) + mIconOffset, (float) (half / 2) });
}
