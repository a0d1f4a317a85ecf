#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 29: an instrument's power switch, an icon at (11, 10.5) and a small text to its right in
    the state colour (purple when on, grey when off), on a dark plate only while hovered. The
    plate's top-left corner is rounded unless the flag is cleared. */
class QRVBSStrova_InstrumentPowerButton : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_InstrumentPowerButton (QRVButton* owner);
    ~QRVBSStrova_InstrumentPowerButton() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    bool mRoundedCorner = true;
};
