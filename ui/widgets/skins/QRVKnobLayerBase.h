#pragma once

#include "ui/widgets/bases/QRVComponent.h"

class QRVParameterKnob;

/** One paint layer of a knob skin. It lies over the knob and takes no mouse clicks, so every press
    reaches the knob underneath. Subclasses draw in paint. Message thread. */
class QRVKnobLayerBase : public QRVComponent
{
public:
    explicit QRVKnobLayerBase (QRVParameterKnob* knob);

    QRVParameterKnob* getKnob() const noexcept { return mKnob; }

protected:
    QRVParameterKnob* const mKnob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVKnobLayerBase)
};
