#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 38: a flat tab with its upper-case text in the monospaced font at the top left. Active
    (on or pressed), a dark plate under a light text; inactive, no plate unless hovered and a faint
    text. Corner 5. */
class QRVBS_OskelTab : public QRVButtonStyleBase
{
public:
    explicit QRVBS_OskelTab (QRVButton* owner);
    ~QRVBS_OskelTab() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
