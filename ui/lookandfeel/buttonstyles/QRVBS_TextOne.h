#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 15, the preset bar's preset-name button: the button text in a state colour (off MONO_100,
    off hovered MONO_300, on PURPS_200, on hovered PURPS_100) in INTERTEXT_SM, over an optional
    rounded background (corner size 4, its alpha 191 while the button or a parent is disabled).

    The text is laid out, the first that applies: turned a quarter anticlockwise (vertical text);
    as two lines, one per half of the height, when it holds a line feed or a carriage return
    (margins unused); else inside the margins. A press looks like no press. */
class QRVBS_TextOne : public QRVButtonStyleBase
{
public:
    explicit QRVBS_TextOne (QRVButton* owner);
    ~QRVBS_TextOne() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }

    /** Where paint draws text: one area, or two for two lines (the second's text may be empty). */
    struct TextPlacement
    {
        juce::String firstLine, secondLine;
        juce::Rectangle<int> firstArea, secondArea;
        bool twoLines = false;
    };
    /** The placement of the button text at the present size, unless it is vertical. */
    TextPlacement getTextPlacement() const;

    bool mDrawBackground = false;
    juce::Colour mBackgroundColour { juce::Colours::transparentBlack };
    /** The text turned a quarter anticlockwise, read from bottom to top. */
    bool mVerticalText = false;
    int mMarginX = 0;
    int mMarginY = 0;

protected:
    /** The hover colour of the present state while hovered, else its plain colour; `down` is not read. */
    juce::Colour _getTextColor (bool isMouseOver, bool isButtonDown) const;
};
