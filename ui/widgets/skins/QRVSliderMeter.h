#pragma once

#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVMeterBallistics.h"

class QRVKnobLayerBase;

/** The stereo level meter inside the track of a meter slider skin: it follows the output levels of
    the audio node that owns the knob's parameter, once per frame, and draws both channels as bars
    with a translucent slow reading behind the fast one and a red clip strip at the bar's end.

    It binds on the first frame on which it is showing and its knob is bound to a parameter whose
    node the graph has; until then it draws nothing and tries again on the next frame. The meter's
    span is the width of the parameter's range, ending at 0 dB; a range without width draws
    nothing. Message thread only. */
class QRVSliderMeter : public QRVComponent
{
public:
    explicit QRVSliderMeter (QRVKnobLayerBase* owner);
    ~QRVSliderMeter() override;

    void resized() override;
    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;

    QRVMeterBallistics& getBallistics() noexcept { return mBallistics; }

    /** Wider than high: the bars grow to the right, else upward. */
    bool mHorizontal = true;
    /** Where the two channels are drawn, in the meter's coordinates. */
    juce::Rectangle<float> mLeftBar, mRightBar;

private:
    /** Binds the ballistics to the node of the knob's parameter and takes the parameter's range as
        the meter's span; false while there is nothing to bind to. */
    bool _bindToParameterNode();
    juce::Rectangle<float> _getLevelArea (juce::Rectangle<float> bar, float level) const;
    juce::Rectangle<float> _getClipStrip (juce::Rectangle<float> bar) const;

    QRVMeterBallistics mBallistics;
    QRVKnobLayerBase* const mOwner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderMeter)
};
