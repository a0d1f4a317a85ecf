#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 4, the loading button's: a rounded box (corner 4) with a soft drop shadow (mode 20), a
    text in MONO_100 and optionally an icon before it, in the icon's own colour. The dark
    variation darkens the off body. A press looks like no press. */
class QRVBS_NeumorphicV2 : public QRVButtonStyleBase
{
public:
    explicit QRVBS_NeumorphicV2 (QRVButton* owner);
    ~QRVBS_NeumorphicV2() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }

    /** Rebuilds the four gradients for the present size: the off fill darker when `dark`, the on
        fill and the highlight rim diagonal until the next resize turns them vertical. Does not
        repaint. */
    void setDarkVariation (bool dark);

    const juce::Path& getOutline() const noexcept { return mOutline; }
    const juce::ColourGradient& getOffFill() const noexcept { return mOffFill; }
    const juce::ColourGradient& getOnFill() const noexcept { return mOnFill; }

private:
    void _paintContent (juce::Graphics& g, int width, int height);

    juce::Path mOutline;
    juce::ColourGradient mOffFill, mOffRim, mOnFill, mHighlightRim;
};
