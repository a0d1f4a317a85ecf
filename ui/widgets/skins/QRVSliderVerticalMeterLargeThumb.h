#pragma once

#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The thumb of the vertical meter slider skin: two small tabs left and right of the meter at the value, which grows upward. Message thread. */
class QRVSliderVerticalMeterLargeThumb : public QRVSliderLayerBase
{
public:
    explicit QRVSliderVerticalMeterLargeThumb (QRVParameterKnob* knob);
    ~QRVSliderVerticalMeterLargeThumb() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderVerticalMeterLargeThumb)
};
