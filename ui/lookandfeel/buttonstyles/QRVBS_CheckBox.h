#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 20: a 16-pixel rounded box at (0, 4) in the state colour (off MONO_100, off hovered
    MONO_300, on PURPS_200, on hovered PURPS_100; pressed counts as hovered), with the embedded
    white check mark on it while on, and a MONO_000 caption from x 24. */
class QRVBS_CheckBox : public QRVButtonStyleBase
{
public:
    explicit QRVBS_CheckBox (QRVButton* owner);
    ~QRVBS_CheckBox() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
