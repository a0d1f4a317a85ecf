/*
 * Extends juce::Button with a tooltip, a stored style number and drawing through the
 * look-and-feel. The constructor takes all three settings at once; later only a changed style
 * number asks for a repaint, and each paint looks up the colour and look-and-feel afresh.
 */
#include "ui/widgets/QRVButton.h"

QRVButton::QRVButton (QRVProcessorInterface* processorInterface,
                      const juce::String& name,
                      const juce::String& tooltip,
                      int styleNumber)
    : juce::Button (name),
      QRVProcessorAccess (processorInterface),
      mStyleNumber (styleNumber)
{
    setTooltip (tooltip);
}

QRVButton::~QRVButton() = default;

void QRVButton::mouseDown (const juce::MouseEvent& event)
{
    juce::Button::mouseDown (event);
}

void QRVButton::setStyleNumber (int styleNumber)
{
    // Setting the present number again returns here, so callers may repeat it without causing a
    // repaint.
    if (styleNumber == mStyleNumber)
        return;

    mStyleNumber = styleNumber;
    repaint();
}

void QRVButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Until the look-and-feel's style family draws the numbered styles, every style is the
    // look-and-feel's plain button background.
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
