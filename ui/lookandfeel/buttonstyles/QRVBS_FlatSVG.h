#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 5, the flat icon of the control bars, panels and dropdown arrows: only icon 1, recoloured
    by state (off MONO_000, off hovered MONO_300, on MONO_400, on hovered PURPS_200) and drawn at
    its own size on the middle of the button. No body, no shadow; a press looks like no press. */
class QRVBS_FlatSVG : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatSVG (QRVButton* owner);
    ~QRVBS_FlatSVG() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
