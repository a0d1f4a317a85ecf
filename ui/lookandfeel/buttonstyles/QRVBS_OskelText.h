#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 39: only an upper-case text in the monospaced font at the top left, white while active
    (on or pressed, dimmed when hovered), faint while inactive (less faint when hovered). */
class QRVBS_OskelText : public QRVButtonStyleBase
{
public:
    explicit QRVBS_OskelText (QRVButton* owner);
    ~QRVBS_OskelText() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
