#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 32: the left one of two slanted tabs, its left side sweeping up in a curve, with a white
    icon right of the middle. Purple when on and when off at rest, grey when hovered off. A press
    looks like no press. */
class QRVBSStrova_DistortionTabLeft : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_DistortionTabLeft (QRVButton* owner);
    ~QRVBSStrova_DistortionTabLeft() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
