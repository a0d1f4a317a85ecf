/*
 * Switches off the decorations and centres the text, so painting ignores the outline.
 */
#include "ui/widgets/controls/QRVDD_FlatText.h"

QRVDD_FlatText::QRVDD_FlatText()
{
    mJustification = juce::Justification::centred;
    mShowShadow = false;
    // Without the buttons, QRVDropdown::resized() insets the text by mTextInset alone.
    mShowArrowButtons = false;
    mShowDividers = false;
}

QRVDD_FlatText::~QRVDD_FlatText() = default;

void QRVDD_FlatText::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path, bool, juce::String,
                                     QRVProcessorInterface*)
{
    _paintDividersAndDownArrow (g, bounds.getWidth(), bounds.getHeight());
}
