#pragma once

#include "ui/widgets/controls/QRVDropdownStyleBase.h"

/** The default dropdown: a dark pill with a lighter rim, arrow buttons at both ends behind
    dividers, the text left-aligned after an inset, the down arrow and a soft shadow. Message
    thread. */
class QRVDD_DarkPrimary : public QRVDropdownStyleBase
{
public:
    QRVDD_DarkPrimary();
    ~QRVDD_DarkPrimary() override;

    /** The pill, filled from MONO_600 at the top to MONO_700 at the bottom, its 1 px rim from
        MONO_400 to MONO_600; then the dividers and the down arrow. */
    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool isMouseOverOrDragging,
                         juce::String text, QRVProcessorInterface* processorInterface) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVDD_DarkPrimary)
};
