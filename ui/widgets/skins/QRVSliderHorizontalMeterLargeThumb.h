#pragma once

#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The thumb of the horizontal meter slider skin: two small tabs above and below the meter at the value, which grows to the right. Message thread. */
class QRVSliderHorizontalMeterLargeThumb : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalMeterLargeThumb (QRVParameterKnob* knob);
    ~QRVSliderHorizontalMeterLargeThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalMeterLargeThumb)
};
