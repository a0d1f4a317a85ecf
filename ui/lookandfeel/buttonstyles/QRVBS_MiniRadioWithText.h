#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 18: a 6-pixel radio dot at the left, filled while on, always outlined, and a caption from
    x 12, both in the state colour (off MONO_000, off hovered MONO_200, on PURPS_200, on hovered
    PURPS_100). A press looks like no press. */
class QRVBS_MiniRadioWithText : public QRVButtonStyleBase
{
public:
    explicit QRVBS_MiniRadioWithText (QRVButton* owner);
    ~QRVBS_MiniRadioWithText() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
