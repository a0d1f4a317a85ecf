#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 7: an ellipse plate filling the button (MONO_800 off, MONO_900 on) under icon 1, which is
    recoloured by state as in style 5 (off MONO_100, off hovered MONO_300, on PURPS_200, on hovered
    PURPS_100). */
class QRVBS_FlatSVGFill : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatSVGFill (QRVButton* owner);
    ~QRVBS_FlatSVGFill() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** The plate colours by toggle state. */
    juce::Colour mPlateOffColour;
    juce::Colour mPlateOnColour;
};
