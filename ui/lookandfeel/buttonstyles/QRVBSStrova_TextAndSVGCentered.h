#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 34: an icon and a text in the state colour, centred as one group side by side (icon
    first, a gap between), or stacked in the top half (icon above the text) when the stacked flag
    is set. The offset moves the group to the right. */
class QRVBSStrova_TextAndSVGCentered : public QRVButtonStyleBase
{
public:
    explicit QRVBSStrova_TextAndSVGCentered (QRVButton* owner);
    ~QRVBSStrova_TextAndSVGCentered() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    float mIconGap = 7.0f;
    float mIconOffset = 0.0f;
    bool mStacked = false;

private:
    void _paintSideBySide (juce::Graphics& g, const juce::String& text, int width, int height);
    void _paintStacked (juce::Graphics& g, const juce::String& text, int width, int height);
};
