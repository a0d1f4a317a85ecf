#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 27: an instrument tab, an icon at (16, 15) and a text centred in the top 31 pixels, both
    in the state colour (light when on or hovered off, grey otherwise). A press looks like no
    press. */
class QRVBSStrova_InstrumentTabButton : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_InstrumentTabButton (QRVButton* owner);
    ~QRVBSStrova_InstrumentTabButton() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
};
