#pragma once

#include "ui/widgets/controls/QRVDropdownStyleBase.h"

/** A flat dropdown: no body, no arrow buttons, no dividers, no shadow; the centred text and the
    down arrow. Message thread. */
class QRVDD_FlatText : public QRVDropdownStyleBase
{
public:
    QRVDD_FlatText();
    ~QRVDD_FlatText() override;

    /** The dividers and the down arrow, where switched on. */
    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool isMouseOverOrDragging,
                         juce::String text, QRVProcessorInterface* processorInterface) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVDD_FlatText)
};
