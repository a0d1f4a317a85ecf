#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The thumb of the tiny slider: a six-pixel MONO_400 block with a two-pixel MONO_300 line in its middle, cut by the track's rounded ends. */
class QRVSliderHorizontalTinyThumb : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalTinyThumb (QRVParameterKnob* knob) : QRVSliderLayerBase (knob) {}

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalTinyThumb)
};
