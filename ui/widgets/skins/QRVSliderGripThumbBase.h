#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"
#include "ui/widgets/skins/QRVSliderLayerBase.h"

/** The grip thumb of the large and small sliders: a MONO_400 body with a small drop shadow, a
    dark band down its middle and four grip dots. The shadow is rendered again only when the
    thumb has moved. Message thread. */
class QRVSliderGripThumbBase : public QRVSliderLayerBase
{
public:
    /** The grip's measures, for a thumb standing at x = 0. */
    struct Grip
    {
        float bodyHalfWidth, height, bandHalfWidth, dotDiameter, dotX, firstDotY, dotStep;
    };

    QRVSliderGripThumbBase (QRVParameterKnob* knob, const Grip& grip);

    void paint (juce::Graphics& g) override;

    QRVNewShadows mShadow;

private:
    const Grip mGrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderGripThumbBase)
};
