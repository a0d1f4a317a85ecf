#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 36: a row of a content popup, an optional icon and a left-aligned text, light when on and
    grey when off; invisible at rest, dark and outlined when hovered, grey when on. A press looks
    like no press. */
class QRVBSStrova_ContentPopupRow : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_ContentPopupRow (QRVButton* owner);
    ~QRVBSStrova_ContentPopupRow() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
