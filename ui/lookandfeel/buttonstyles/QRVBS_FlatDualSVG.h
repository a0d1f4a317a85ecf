#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 10: icon 2 while on, icon 1 while off, recoloured as in style 5 (off MONO_100, off hovered
    MONO_300, on MONO_400, on hovered PURPS_200); a press shows the on-and-hovered colour. */
class QRVBS_FlatDualSVG : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatDualSVG (QRVButton* owner);
    ~QRVBS_FlatDualSVG() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
