#pragma once

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"
#include "ui/widgets/skins/QRVSliderMeter.h"

/** The track of the horizontal meter slider skin: two 5-pixel strips in the track colour along
    the top and the bottom of the track rectangle, with the level meter over the whole layer.
    Message thread. */
class QRVSliderHorizontalMeterLargeTrack : public QRVSliderLayerBase
{
public:
    explicit QRVSliderHorizontalMeterLargeTrack (QRVParameterKnob* knob);
    ~QRVSliderHorizontalMeterLargeTrack() override;

    void paint (juce::Graphics& g) override;
    /** The meter takes the whole layer. */
    void resized() override;

    QRVSliderMeter mMeter { this };
    /** The track's copy of the meter's bars. */
    juce::Rectangle<float> mLeftBar, mRightBar;
    /** Fill of the two strips under the meter's bars. */
    juce::Colour mTrackColour { QRVInterfaceDefines::Colors::MONO_700 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderHorizontalMeterLargeTrack)
};
