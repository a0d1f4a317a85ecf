/*
 * Paints a popup row in three layers: a background chosen from the toggle and hover states, an
 * outline for a hovered row that is off, then the icon and text in one shared colour.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_ContentPopupRow.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_ContentPopupRow::QRVBSStrova_ContentPopupRow (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    mColors = { Colors::MONO_700.withAlpha (0.0f), Colors::MONO_800, Colors::MONO_700, Colors::MONO_700 };
    mShadow->attachToComponent (owner);
    mShadow->setShadowEnabled (false, true);
}

QRVBSStrova_ContentPopupRow::~QRVBSStrova_ContentPopupRow() = default;

void QRVBSStrova_ContentPopupRow::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const bool isOn = mOwner->getToggleState();

    g.setColour (QRVButtonStateColour::plain (mColors, isOn, isMouseOver));
    g.fillRect (0, 0, w, h);
    if (! isOn && isMouseOver)
    {
        // The outline borrows the on colour, so changing mOnColour changes this frame too.
        g.setColour (mColors.mOnColour);
        g.drawRect (0, 0, w, h, 1);
    }

    const auto content = isOn ? Colors::MONO_100 : Colors::MONO_300;
    mIcon.setColour (content, false);
    g.setColour (content);
    g.setFont (mFont);

    if (mIcon.getData() != nullptr)
    {
        // 12.5 is the middle of the 25 pixels kept free for the icon. The text then runs from 25
        // to 20 short of the right edge, 25 to 180 in a row 200 wide; without an icon it runs from
        // 7 to 181.
        QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { 12.5f, (float) (h / 2) });
        g.drawText (mOwner->getButtonText(), 25, 0, w - 45, h, juce::Justification::centredLeft, true);
    }
    else
    {
        g.drawText (mOwner->getButtonText(), 7, 0, w - 26, h, juce::Justification::centredLeft, true);
    }
}
