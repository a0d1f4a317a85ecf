#pragma once

#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The thumb of the vertical mini slider skin: a light block with a darker middle line at the
    value (growing upward), cut by the track's rounded ends. Message thread. */
class QRVSliderVerticalMiniThumb : public QRVSliderLayerBase
{
public:
    explicit QRVSliderVerticalMiniThumb (QRVParameterKnob* knob);
    ~QRVSliderVerticalMiniThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderVerticalMiniThumb)
};
