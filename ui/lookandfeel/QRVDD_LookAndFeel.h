#pragma once

#include "ui/lookandfeel/QRVLookAndFeel.h"

/** The private look of one dropdown's combo box, built by the dropdown from its style record. The
    combo box draws nothing itself (the dropdown's style paints the body): this look gives it its
    text box (a QRVLabel over the whole box, with the style's font, colour, justification and label
    text) and places its item list against the text box, shifted and in the preferred direction.
    The list itself keeps the house look. Fixed once built; message thread only. */
class QRVDD_LookAndFeel : public QRVLookAndFeel
{
public:
    explicit QRVDD_LookAndFeel (QRVProcessorInterface* processorInterface);
    ~QRVDD_LookAndFeel() override;

    /** Draws nothing: the dropdown paints the body. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** A new QRVLabel, owned by the combo box; a QRVDropdownBase hands it its hover darkening and
        the strings to take out, any other combo box gets darkening and nothing taken out. */
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    /** The text box covers the whole combo box. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    /** The house options, against the text box's area on screen moved by the popup offsets, in the
        preferred direction. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    //==============================================================================
    juce::String mLabelText;
    juce::Colour mLabelColour { juce::Colours::transparentBlack };
    int mPopupOffsetX = 0;
    int mPopupOffsetY = 0;
    juce::PopupMenu::Options::PopupDirection mPopupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Font mFont;
    /** juce::Justification flags. */
    int mJustification = juce::Justification::centred;
    juce::Colour mTextColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVDD_LookAndFeel)
};
