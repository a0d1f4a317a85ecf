#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The track of the small slider: a MONO_300 bar over a soft drop shadow kept from paint to paint. */
class QRVSliderHorizontalSmallTrack : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalSmallTrack (QRVParameterKnob* knob) : QRVSliderLayerBase (knob) {}

    void paint (juce::Graphics& g) override;

    QRVNewShadows mShadow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalSmallTrack)
};
