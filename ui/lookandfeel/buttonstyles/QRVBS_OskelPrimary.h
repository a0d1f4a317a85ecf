#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 40: a grey plate with a light rim (faded when hovered), its upper-case text centred in
    the monospaced font and an optional icon before it, or alone in the middle when the text is
    blank. The state and the press do not show. Corner 5. */
class QRVBS_OskelPrimary : public QRVButtonStyleBase
{
public:
    explicit QRVBS_OskelPrimary (QRVButton* owner);
    ~QRVBS_OskelPrimary() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
