#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 6: style 5 in its own colours (off MONO_100, off hovered MONO_300, on YELLOW_100, on
    hovered YELLOW_200); a press shows the on-and-hovered colour whatever the state. */
class QRVBS_FlatSVGAlt : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatSVGAlt (QRVButton* owner);
    ~QRVBS_FlatSVGAlt() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
