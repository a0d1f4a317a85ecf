/*
 * Reduces toggle state, press and hover to two flags, the state shown and whether it is
 * highlighted, and picks the fill and text colours from them. It does not use the base's
 * getColour, whose hover colour also depends on whether a click toggles the button.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserTag.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_PresetBrowserTag::QRVBS_PresetBrowserTag (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mColors = { Colors::MONO_200, Colors::MONO_400, Colors::BLUE_300, Colors::PURPS_200 };
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
}

QRVBS_PresetBrowserTag::~QRVBS_PresetBrowserTag() = default;

void QRVBS_PresetBrowserTag::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    // A press previews the state that the click gives.
    const bool shownOn = mOwner->getToggleState() != isButtonDown;
    const bool active = isMouseOver || isButtonDown;

    const auto width = (float) juce::jmax (w - 1, 0), height = (float) juce::jmax (h - 1, 0);
    if (width > 0.0f && height > 0.0f)
    {
        g.setColour (shownOn ? (active ? mColors.mOnHoverColour : mColors.mOnColour) : (active ? mColors.mOffHoverColour : mColors.mOffColour));
        // The radius is half the drawn height, which gives fully round ends: at h = 20 the pill is
        // 19 high with radius 9.5.
        g.fillRoundedRectangle (0.5f, 0.5f, width, height, (float) h * 0.5f - 0.5f);
    }

    g.setColour (shownOn ? Colors::MONO_100 : (active ? Colors::MONO_200 : Colors::MONO_600));
    g.setFont (mFont);
    g.drawText (mOwner->getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}
