#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 33: the right one of two slanted tabs, its right side sweeping up in a curve, with an
    icon left of the middle. Purple when on, near black when off; the icon dims when hovered. A
    press looks like no press. */
class QRVBSStrova_DistortionTabRight : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_DistortionTabRight (QRVButton* owner);
    ~QRVBSStrova_DistortionTabRight() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
