#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 9: icon 1 in fixed accent colours (pressed MONO_000; off hovered PURPS_200; off PURPS_100;
    on MONO_400; on hovered MONO_000), centred on the integer halves of the button. The state
    colours are not read. */
class QRVBS_FlatSVGPrimaryColor : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatSVGPrimaryColor (QRVButton* owner);
    ~QRVBS_FlatSVGPrimaryColor() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
