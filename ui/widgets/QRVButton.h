#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The widget kit's button: a juce::Button that knows its instance (the locator), shows a tooltip
    and is drawn in one style of the button family, chosen by number. Message thread. */
class QRVButton : public juce::Button,
                  protected QRVProcessorAccess
{
public:
    QRVButton (QRVProcessorInterface* processorInterface,
               const juce::String& name,
               const juce::String& tooltip = {},
               int styleNumber = 0);
    ~QRVButton() override;

    /** The button's own press handling; buttons that act on a press call it first. */
    void mouseDown (const juce::MouseEvent& event) override;

    int getStyleNumber() const noexcept { return mStyleNumber; }
    void setStyleNumber (int styleNumber);

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int mStyleNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVButton)
};
