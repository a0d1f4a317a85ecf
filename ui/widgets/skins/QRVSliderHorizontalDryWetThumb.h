#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The thumb of the dry/wet slider: an upright white bar 18 pixels high on the track's mid-line, not clipped. */
class QRVSliderHorizontalDryWetThumb : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalDryWetThumb (QRVParameterKnob* knob) : QRVSliderLayerBase (knob) {}

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalDryWetThumb)
};
