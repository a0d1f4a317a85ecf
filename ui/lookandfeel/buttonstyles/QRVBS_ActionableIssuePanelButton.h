#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 19, the buttons along the bottom edge of the issue panel: a filled panel (MONO_900, or
    PURPS_200 while hovered or pressed) with square top corners and bottom corners of size 7 where
    its owner asks, and the text in INTERTEXT_LG (MONO_100, or MONO_000 while hovered or pressed).
    It switches its button's clicking-toggles-state off: a panel button never stays on. */
class QRVBS_ActionableIssuePanelButton : public QRVButtonStyleBase
{
public:
    explicit QRVBS_ActionableIssuePanelButton (QRVButton* owner);
    ~QRVBS_ActionableIssuePanelButton() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** The panel's outline at the present size and corner flags. */
    juce::Path getShape() const;

    bool mRoundBottomLeftCorner = false;
    bool mRoundBottomRightCorner = false;
};
