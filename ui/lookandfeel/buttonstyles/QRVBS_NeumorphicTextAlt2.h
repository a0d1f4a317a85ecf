#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 3: the pill of style 0 with a flat MONO_600 body when off. Shadow mode 12; a press looks
    like no press. */
class QRVBS_NeumorphicTextAlt2 : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicTextAlt2 (QRVButton* owner);
    ~QRVBS_NeumorphicTextAlt2() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

private:
    juce::Path mOutline;
};
