#include "ui/lookandfeel/buttonstyles/QRVBS_PresetBrowserRow.h"

#include "core/helpers/QRVStringHelpers.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_PresetBrowserRow::QRVBS_PresetBrowserRow (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_BASE();
}

QRVBS_PresetBrowserRow::~QRVBS_PresetBrowserRow() = default;

void QRVBS_PresetBrowserRow::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    using namespace QRVButtonStyleHelpers;

    const int h = mOwner->getHeight();
    const bool isOn = mOwner->getToggleState();
    const auto width = (float) juce::jmax (mOwner->getWidth() - 1, 0), height = (float) juce::jmax (h - 1, 0);

    // A row too small for a shape draws only its name (and a gradient needs two distinct points).
    if ((isOn || isMouseOver) && width > 0.0f && height > 0.0f)
    {
        juce::Path row;
        row.addRoundedRectangle (0.5f, 0.5f, width, height, (float) h * 0.5f - 0.5f);

        if (isOn)
        {
            fill (g, row, linear (Colors::PURPS_200, 0.0f, 0.0f, Colors::BLUE_300, 0.0f, (float) h));
            rim (g, row, Colors::PURPS_200);
        }
        else
        {
            fill (g, row, Colors::MONO_800);
            rim (g, row, linear (Colors::MONO_400, 0.0f, 0.0f, Colors::MONO_600, 0.0f, (float) h));
        }
    }

    g.setColour (Colors::MONO_100);
    g.setFont (mFont);
    // A stored name may carry line breaks or tabs, which fonts draw as boxes.
    g.drawText (QRVStringHelpers::toDisplayLine (mOwner->getButtonText()), 14, 7, 200, 14, juce::Justification::centredLeft, true);
}
