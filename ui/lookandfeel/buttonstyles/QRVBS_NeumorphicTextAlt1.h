#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 2: a flat MONO_600 body that shows a purple lens (an inner ellipse) when on; its text can
    show note names with music signs. Shadow mode 15; a press looks like no press. */
class QRVBS_NeumorphicTextAlt1 : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicTextAlt1 (QRVButton* owner);
    ~QRVBS_NeumorphicTextAlt1() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

private:
    void _drawText (juce::Graphics& g, int width, int height) const;

    juce::Path mOutline;
};
