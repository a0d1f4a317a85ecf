#pragma once

#include "ui/lookandfeel/buttonstyles/QRVBS_TextOne.h"

/** Style 16: a coloured label, two blanks in the label's colour, then the button text in its state
    colour, all in INTERTEXT_SM as one centred line. Background, vertical text, line breaks and
    margins of style 15 are not used. */
class QRVBS_TextOneLabelled : public QRVBS_TextOne
{
public:
    explicit QRVBS_TextOneLabelled (QRVButton* owner);
    ~QRVBS_TextOneLabelled() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    /** Stores the label and its colour; does not repaint. */
    void setLabel (juce::String label, juce::Colour colour) override;

    /** The string of the latest paint. */
    const juce::AttributedString& getAttributedString() const noexcept { return mAttributedString; }
    const juce::String& getLabelText() const noexcept { return mLabelText; }
    juce::Colour getLabelColour() const noexcept { return mLabelColour; }

private:
    juce::AttributedString mAttributedString;
    juce::String mLabelText;
    juce::Colour mLabelColour;
};
