#pragma once

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"
#include "ui/widgets/skins/QRVSliderMeter.h"

/** The track of the vertical meter slider skin: the two bar areas in MONO_700, with the level meter over
    the whole layer. Message thread. */
class QRVSliderVerticalMeterLargeTrack : public QRVSliderLayerBase
{
public:
    explicit QRVSliderVerticalMeterLargeTrack (QRVParameterKnob* knob);
    ~QRVSliderVerticalMeterLargeTrack() override;

    void paint (juce::Graphics& g) override;
    /** The meter takes the whole layer. */
    void resized() override;

    QRVSliderMeter mMeter { this };
    /** The track's copy of the meter's bars. */
    juce::Rectangle<float> mLeftBar, mRightBar;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderVerticalMeterLargeTrack)
};
