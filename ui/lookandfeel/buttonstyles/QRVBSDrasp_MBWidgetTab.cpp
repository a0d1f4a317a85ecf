/*
 * Paints one tab of a row, with mTabPosition choosing both its outline and whether it shows an
 * icon, a text or both. paint fills the outline when the tab is on or hovered, then draws the
 * content over it. getTextInset gives the left edge of the text area, and the icon beside a text
 * is placed from that same inset, so the two move together.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSDrasp_MBWidgetTab.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    /** What a position shows beside its shape. */
    enum class Content
    {
        iconOnly,
        textOnly,
        iconLeftOfText
    };

    Content contentAt (int position)
    {
        switch (position)
        {
            case 0: case 3: return Content::iconOnly;
            case 4: case 5: case 6: return Content::iconLeftOfText;
            // Covers positions 1 and 2 as well as values outside 0 to 6.
            default: return Content::textOnly;
        }
    }

    /** A rectangle with one rounded corner; the others lie beyond the button and are cut off. */
    juce::Path oneRoundedCorner (juce::Rectangle<float> area, float radius, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
    {
        juce::Path shape;
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
                                   topLeft, topRight, bottomLeft, bottomRight);
        return shape;
    }
}

QRVBSDrasp_MBWidgetTab::QRVBSDrasp_MBWidgetTab (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
}

QRVBSDrasp_MBWidgetTab::~QRVBSDrasp_MBWidgetTab() = default;

int QRVBSDrasp_MBWidgetTab::getTextInset() const
{
    int inset = 0;
    if (! mNoInset)
        inset = mTabPosition == 4 ? 25 : (mTabPosition == 5 || mTabPosition == 6 ? 10 : 0);

    // The limit keeps the text width, w - inset, from going negative on a tab narrower than its
    // inset.
    return juce::jmin (inset, mOwner->getWidth());
}

juce::Path QRVBSDrasp_MBWidgetTab::_createShape (int width, int height) const
{
    const auto w = (float) width, h = (float) height, r = mTabCornerRadius;

    switch (mTabPosition)
    {
        // The extra height also preserves the radius, which JUCE limits to half the rectangle's
        // height: at h 20 the shape is 80 high and keeps a radius of 24, where a shape 20 high
        // would be cut to 10.
        case 0: return oneRoundedCorner ({ 0.0f, 0.0f, w, 4.0f * h }, r, true, false, false, false);
        case 3: return oneRoundedCorner ({ 0.0f, 0.0f, w, 4.0f * h }, r, false, true, false, false);
        // Starting at -4h with a height of 5h puts the bottom edge exactly at h, so here the lower
        // corner is the one in view.
        case 4: return oneRoundedCorner ({ 0.0f, -4.0f * h, w, 5.0f * h }, r, false, false, true, false);
        case 5: return oneRoundedCorner ({ 0.0f, -4.0f * h, w, 5.0f * h }, r, false, false, false, true);
        case 1: case 2: case 6:
        {
            juce::Path shape;
            shape.addRectangle (0.0f, 0.0f, w, h);
            return shape;
        }
        // An empty path, so filling it paints nothing.
        default: return {};
    }
}

void QRVBSDrasp_MBWidgetTab::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const bool isOn = mOwner->getToggleState();

    if (isOn || isMouseOver)
        QRVButtonStyleHelpers::fill (g, _createShape (w, h),
                                     isOn ? (isMouseOver ? Colors::PURPS_200.withAlpha ((juce::uint8) 0xBF) : Colors::PURPS_200)
                                          : Colors::MONO_800);

    const auto content = isOn ? Colors::MONO_000 : Colors::MONO_100;
    // Set again on each paint, since the toggle state may have changed since the last one.
    mIcon.setColour (content, false);

    const auto shows = contentAt (mTabPosition);
    const auto text = mOwner->getButtonText();
    const int inset = getTextInset();

    if (shows == Content::iconOnly)
    {
        QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) (w / 2), (float) (h / 2 + 1) });
        return;
    }

    g.setColour (content);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    g.drawText (text, inset, 0, w - inset, h, juce::Justification::centred, true);

    if (shows == Content::iconLeftOfText)
        _paintIconLeftOfText (g, text, w, h, inset);
}

void QRVBSDrasp_MBWidgetTab::_paintIconLeftOfText (juce::Graphics& g, const juce::String& text, int width, int height, int inset)
{
    if (mIcon.getSvgText().isEmpty())
        return;

    // The icon's 20-pixel box ends a few pixels before the centred text begins.
    const auto textWidth = QRVInterfaceDefines::Fonts::INTERTEXT_SM().getStringWidthFloat (text);
    // Traced for a width of 100, an inset of 25 and a text 30 wide: the middle is 62, x is 62 - 15
    // - 23 = 24, and the box ends at 44, 3 before the text at 47. With no inset the 25 makes that
    // gap 5.
    const auto middle = (float) ((width - inset) / 2 + inset);
    const auto x = middle - textWidth / 2.0f - (mNoInset ? 25.0f : 23.0f);
    QRVButtonStyleHelpers::paintIconFittedInto (g, mIcon, { x, 4.0f, 20.0f, (float) (height - 8) });
}
