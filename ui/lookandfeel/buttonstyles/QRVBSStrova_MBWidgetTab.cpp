/*
 * Paints one tab in layers: the filled shape while on, then an icon or a text, then the grey
 * lines. The tab position steers all three: which corner is round, what the content is and which
 * edges get a line. Shape and lines are worked out from the owner's size at each paint, so a
 * changed position shows at the next one.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_MBWidgetTab.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    constexpr float outerCorner = 16.0f;
}

QRVBSStrova_MBWidgetTab::QRVBSStrova_MBWidgetTab (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
}

QRVBSStrova_MBWidgetTab::~QRVBSStrova_MBWidgetTab() = default;

// Any position other than 0, 1 or 2 returns an empty path, so such a tab shows no fill even when
// on.
juce::Path QRVBSStrova_MBWidgetTab::_createShape (int width, int height) const
{
    // The outer tabs reach far below the button, so that only their top corner shows rounded.
    const auto w = (float) width, h = (float) height;
    juce::Path shape;

    // JUCE limits a corner to half the rectangle's height. At a height of 24 that would cut 16
    // down to 12, while 4 * 24 = 96 leaves it whole.
    if (mTabPosition == 0)
        shape.addRoundedRectangle (1.0f, 0.0f, juce::jmax (w - 1.0f, 0.0f), 4.0f * h, outerCorner, outerCorner, true, false, false, false);
    else if (mTabPosition == 1)
        shape.addRectangle (0.0f, 0.0f, w, h);
    else if (mTabPosition == 2)
        shape.addRoundedRectangle (0.0f, 0.0f, juce::jmax (w - 1.0f, 0.0f), 4.0f * h, outerCorner, outerCorner, false, true, false, false);

    return shape;
}

void QRVBSStrova_MBWidgetTab::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();

    if (mOwner->getToggleState())
        QRVButtonStyleHelpers::fill (g, _createShape (w, h), Colors::PURPS_300);

    const auto content = isMouseOver ? Colors::MONO_300 : Colors::MONO_100;
    mIcon.setColour (content, false);

    if (mTabPosition == 0)
    {
        QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) (w / 2), (float) (h / 2 - 1) });
    }
    else
    {
        // Lowers the text's middle by one pixel: at a height of 30 the box runs from 2 to 30 and
        // centres on 16. jmin keeps the box from getting a negative height on a button lower than
        // 2.
        const int top = juce::jmin (h, 2);
        g.setColour (content);
        g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
        g.drawText (mOwner->getButtonText(), 0, top, w, h - top, juce::Justification::centred, true);
    }

    // Comes last so that the fill does not cover the lines.
    _paintLines (g, w, h);
}

void QRVBSStrova_MBWidgetTab::_paintLines (juce::Graphics& g, int width, int height) const
{
    const auto w = (float) width, h = (float) height;
    g.setColour (Colors::MONO_600);

    if (mTabPosition == 1 || mTabPosition == 2)
        g.drawLine (0.5f, 0.0f, 0.5f, h, 1.0f);

    if (mTabPosition == 1)
        g.drawLine (w - 0.5f, 0.0f, w - 0.5f, h, 1.0f);

    g.drawLine (mTabPosition == 1 ? 1.0f : 0.0f, h - 0.5f, w, h - 0.5f, 1.0f);
}
