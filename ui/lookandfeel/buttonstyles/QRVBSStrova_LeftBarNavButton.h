#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 28: a navigation button of a left-hand bar, an icon over a text in the state colour and,
    when on, a purple bar along the left edge. It casts no shadow: its shadow is attached and
    switched off once, on construction, and painting leaves it alone. Its owner is not buffered
    to an image. */
class QRVBSStrova_LeftBarNavButton : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_LeftBarNavButton (QRVButton* owner);
    ~QRVBSStrova_LeftBarNavButton() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
