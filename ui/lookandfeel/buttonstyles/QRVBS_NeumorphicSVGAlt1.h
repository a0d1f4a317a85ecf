#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 14: the flat body of style 2 with an icon instead of text; when on, a purple lens behind
    a MONO_000 icon. Shadow mode 15; a press looks like no press. */
class QRVBS_NeumorphicSVGAlt1 : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicSVGAlt1 (QRVButton* owner);
    ~QRVBS_NeumorphicSVGAlt1() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

private:
    juce::Path mOutline;
};
