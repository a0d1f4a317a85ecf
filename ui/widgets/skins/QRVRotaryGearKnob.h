#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"

/** The body of the gear knob: a shadowed disc, a ring of conic stripes, a gear that turns with the
    value, a striped cap and a pointer. The factory places the centre, appends the two shadows'
    layers and gives the gear outline, already centred on the dial. Message thread. */
class QRVRotaryGearKnob : public QRVKnobLayerBase
{
public:
    explicit QRVRotaryGearKnob (QRVParameterKnob* knob);

    void paint (juce::Graphics& g) override;

    juce::Point<float> mCentre;
    /** The value's proportion of the range and the pointer's angle, as last painted. */
    float mProportion = 0.0f;
    float mAngle = 0.0f;
    float mDiameter = 42.0f;
    juce::Path mGearOutline;
    QRVNewShadows mBodyShadow;
    QRVNewShadows mGearShadow;

private:
    void _paintBody (juce::Graphics& g);
    void _paintGear (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVRotaryGearKnob)
};
