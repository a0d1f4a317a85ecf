#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The track of the large slider: a MONO_300 bar over a soft drop shadow rendered afresh on every paint. */
class QRVSliderHorizontalLargeTrack : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalLargeTrack (QRVParameterKnob* knob) : QRVSliderLayerBase (knob) {}

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalLargeTrack)
};
