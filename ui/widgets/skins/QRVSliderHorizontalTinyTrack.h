#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The track of the tiny slider: a MONO_400 bar with a one-pixel inner shadow. */
class QRVSliderHorizontalTinyTrack : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalTinyTrack (QRVParameterKnob* knob) : QRVSliderLayerBase (knob) {}

    void paint (juce::Graphics& g) override;

    QRVNewShadows mShadow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalTinyTrack)
};
