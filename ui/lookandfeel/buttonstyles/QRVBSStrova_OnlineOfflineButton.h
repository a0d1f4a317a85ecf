#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 35: a two-plate switch 212 x 22, "Local" on the left plate and "Cloud" on the right, each
    with its icon; the chosen plate (right when on) is purple, the other grey, darker when
    hovered. A press looks like no press. */
class QRVBSStrova_OnlineOfflineButton : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_OnlineOfflineButton (QRVButton* owner);
    ~QRVBSStrova_OnlineOfflineButton() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    QRVSvg mOfflineIcon, mOnlineIcon, mOfflinePlate, mOnlinePlate;

private:
    /** The plate filled in one colour, then its outline drawn over it in another. */
    static void _paintPlate (juce::Graphics& g, QRVSvg& plate, juce::Rectangle<float> area, juce::Colour fill, juce::Colour outline);
};
