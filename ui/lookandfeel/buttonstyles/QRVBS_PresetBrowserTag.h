#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 21: a tag pill with its text. It shows on while the toggle state differs from the press,
    so a press previews the state that the click gives. Fill: shown on, BLUE_300 or PURPS_200 while
    hovered or pressed; shown off, MONO_200 or MONO_400. Text: MONO_100 shown on; shown off,
    MONO_200 while hovered or pressed, else MONO_600. */
class QRVBS_PresetBrowserTag : public QRVButtonStyleBase
{
public:
    explicit QRVBS_PresetBrowserTag (QRVButton* owner);
    ~QRVBS_PresetBrowserTag() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
