#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 30: a dark rounded box (corner 5) with a soft shadow (mode 19), its rim lit purple when
    hovered and its icon purple when on. A press looks like no press. */
class QRVBSStrova_CurveCursorModeButton : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_CurveCursorModeButton (QRVButton* owner);
    ~QRVBSStrova_CurveCursorModeButton() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
