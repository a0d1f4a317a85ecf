#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"

/** The body of the two steel mini knobs: a shadowed steel disc, a dark inner disc, a cap of conic
    stripes in the skin's two colours that turn with the value, a violet and a light rim, and a
    pointer. The factory places the centre, sets the diameter and appends the shadows' layers.
    Message thread. */
class QRVRotarySteelMiniKnobBase : public QRVKnobLayerBase
{
public:
    QRVRotarySteelMiniKnobBase (QRVParameterKnob* knob, juce::Colour stripeColourA, juce::Colour stripeColourB);

    void paint (juce::Graphics& g) override;

    juce::Point<float> mCentre;
    float mProportion = 0.0f;
    float mAngle = 0.0f;
    float mDiameter = 0.0f;
    QRVNewShadows mOuterShadowA;
    QRVNewShadows mOuterShadowB;
    QRVNewShadows mCapShadow;

private:
    void _paintDiscs (juce::Graphics& g);
    void _paintCap (juce::Graphics& g);

    const juce::Colour mStripeColourA;
    const juce::Colour mStripeColourB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVRotarySteelMiniKnobBase)
};
