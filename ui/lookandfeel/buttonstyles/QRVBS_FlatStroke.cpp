/*
 * Paints an optional icon, an optional caption and a rounded rim. Whether the button has visible
 * text decides both if a caption is drawn and where the icon goes, and the two places share one
 * test so that they agree. The geometry is computed from the owner's present size on demand, so
 * there is no cached outline to refresh on a resize.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_FlatStroke.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_FlatStroke::QRVBS_FlatStroke (QRVButton* owner)
    : QRVButtonStyleBase (owner),
      mContentColour (Colors::MONO_100)
{
    mColors = { Colors::MONO_700, Colors::PURPS_200, Colors::PURPS_200, Colors::PURPS_100 };
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_BASE();
    mCornerSize = 7.0f;
}

QRVBS_FlatStroke::~QRVBS_FlatStroke() = default;

namespace
{
    // Trimming makes a caption of blanks count as no text.
    bool flatStrokeHasText (const QRVButton& button) { return button.getButtonText().trim().isNotEmpty(); }
}

juce::Point<float> QRVBS_FlatStroke::getIconCentre() const
{
    const auto w = (float) mOwner->getWidth(), h = (float) mOwner->getHeight();
    // With text, a 100 x 30 button centres the icon on (17, 15); without, on (50, 15).
    const auto centre = flatStrokeHasText (*mOwner) ? juce::Point<float> (2.0f + h * 0.5f, h * 0.5f) : juce::Point<float> (w * 0.5f, h * 0.5f);
    return centre + juce::Point<float> (mIconOffsetX, mIconOffsetY);
}

float QRVBS_FlatStroke::getRimCornerSize() const
{
    // A radius above half a side would not fit: a 100 x 10 button gets 5 instead of 7.
    return juce::jmin (mCornerSize, (float) mOwner->getWidth() * 0.5f, (float) mOwner->getHeight() * 0.5f);
}

juce::Path QRVBS_FlatStroke::getRim() const
{
    juce::Path rim;
    // The half-pixel inset puts a one-pixel line on whole pixels: at width 100 the outline runs
    // from 0.5 to 99.5.
    rim.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (mOwner->getWidth() - 1, 0), (float) juce::jmax (mOwner->getHeight() - 1, 0),
                             getRimCornerSize());
    return rim;
}

void QRVBS_FlatStroke::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    juce::Colour content, rimColour;
    // A press counts as on, and hover still picks between the two on colours.
    if (mOwner->getToggleState() || isButtonDown)
        content = rimColour = isMouseOver ? mColors.mOnHoverColour : mColors.mOnColour;
    else
    {
        content = mContentColour;
        rimColour = isMouseOver ? mColors.mOffHoverColour : mColors.mOffColour;
    }

    if (mIcon.getDrawable() != nullptr)
    {
        mIcon.setColour (content, false);
        QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, getIconCentre());
    }

    if (flatStrokeHasText (*mOwner))
    {
        g.setColour (content);
        g.setFont (mFont);
        // The text is centred on the whole button, with no room set aside for the icon at the
        // left.
        g.drawText (mOwner->getButtonText(), 0, 0, mOwner->getWidth(), mOwner->getHeight(), juce::Justification::centred, true);
    }

    QRVButtonStyleHelpers::rim (g, getRim(), rimColour);
}
