#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 37: a tag chooser, a near-black pill 124 x 30 at the top left whatever the button's size,
    with a text and a down chevron in the state colour (a press counts as a hover). */
class QRVBSStrova_TagChoicePresetPopup : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_TagChoicePresetPopup (QRVButton* owner);
    ~QRVBSStrova_TagChoicePresetPopup() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    /** The pill's size; the owner's size is not changed to it. */
    juce::Rectangle<int> getButtonSize() override { return { 0, 0, 124, 30 }; }

    QRVSvg mChevron;
};
