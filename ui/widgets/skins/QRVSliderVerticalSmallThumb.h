#pragma once

#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The thumb of the vertical small slider skin: a light block with a darker middle line at the
    value (growing upward), cut by the track's rounded ends. Message thread. */
class QRVSliderVerticalSmallThumb : public QRVSliderLayerBase
{
public:
    explicit QRVSliderVerticalSmallThumb (QRVParameterKnob* knob);
    ~QRVSliderVerticalSmallThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderVerticalSmallThumb)
};
