#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 25: the outline of an upright pill (corner 9) in the state colour, pressed included, with
    its text in MONO_100 reading from bottom to top along it. */
class QRVBS_VerticalPill : public QRVButtonStyleBase
{
public:
    explicit QRVBS_VerticalPill (QRVButton* owner);
    ~QRVBS_VerticalPill() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
