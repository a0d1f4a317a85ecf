/*
 * Reads the knob afresh on each call, so layers hold no copy of value or size.
 */
#include "ui/widgets/skins/QRVSliderLayerBase.h"

#include "ui/widgets/skins/QRVParameterKnob.h"

float QRVSliderLayerBase::_proportion() const
{
    // The knob's own mapping is used, so a skewed range is followed too.
    return (float) mKnob->valueToProportionOfLength (mKnob->getValue());
}

juce::Rectangle<int> QRVSliderLayerBase::_knobArea() const
{
    return mKnob->getLocalBounds();
}
