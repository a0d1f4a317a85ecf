#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The track of the vertical small slider skin: a MONO_400 rounded bar with a one-pixel inner
    shadow, rendered once and then drawn from its cached image. Message thread. */
class QRVSliderVerticalSmallTrack : public QRVSliderLayerBase
{
public:
    explicit QRVSliderVerticalSmallTrack (QRVParameterKnob* knob);
    ~QRVSliderVerticalSmallTrack() override;

    void paint (juce::Graphics& g) override;

private:
    QRVNewShadows mShadows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderVerticalSmallTrack)
};
