#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 13, the main view's round switches: a raised disc with a soft shadow (mode 10) and its
    icon, recoloured by state from the four state colours (all MONO_000 to begin with). Prefers
    24 x 24 but keeps the size its owner gives. A press looks like no press. */
class QRVBS_NeumorphicSVG : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicSVG (QRVButton* owner);
    ~QRVBS_NeumorphicSVG() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return { 0, 0, 24, 24 }; }

private:
    juce::Path mOutline;
};
