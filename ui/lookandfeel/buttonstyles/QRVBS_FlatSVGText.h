#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 11: icon 1 and the button text side by side as one group, placed by the justification
    flags (centred, right or left) and moved by an x offset; both in the state colour (off
    MONO_000, off hovered MONO_200, on MONO_400, on hovered PURPS_200; pressed: on hovered).

    The icon's width is the icon-width member, or the width of icon 1's drawing when that is -1
    (0 while icon 1 has no parsed drawing); the text's is its glyph bounds in INTERTEXT_BASE,
    rounded up to a whole pixel. */
class QRVBS_FlatSVGText : public QRVButtonStyleBase
{
public:
    explicit QRVBS_FlatSVGText (QRVButton* owner);
    ~QRVBS_FlatSVGText() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** Where the group lands on the button at its present size and text. */
    struct Layout
    {
        float iconWidth = 0.0f;
        float textWidth = 0.0f;
        float groupLeft = 0.0f;
        juce::Rectangle<float> textArea;
        juce::Point<float> iconCentre;
    };
    Layout getLayout() const;

    /** juce::Justification flags; only horizontally-centred (4) and right (2) are read. */
    int mJustificationFlags = juce::Justification::centred;
    /** Pixels between icon and text. */
    int mGap = 6;
    /** Pixels added to the group's left edge. */
    int mXOffset = 0;
    /** The icon's width in pixels, or -1 to measure icon 1's drawing. */
    int mIconWidth = -1;
    juce::Font mTextFont;
};
