#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 8: a rounded plate (corner size 4) in a state colour under icon 1, which keeps its own
    colour. Plate: on MONO_500; off hovered MONO_800; off a fully transparent MONO_500. The
    on-and-hovered colour is never used. */
class QRVBS_FlatSVGBackplate : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatSVGBackplate (QRVButton* owner);
    ~QRVBS_FlatSVGBackplate() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
