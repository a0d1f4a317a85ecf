#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 1: the pill of style 0 that turns red-to-orange when on; a press looks like no press. */
class QRVBS_NeumorphicTextRed : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicTextRed (QRVButton* owner);
    ~QRVBS_NeumorphicTextRed() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }

private:
    juce::Path mOutline;
};
