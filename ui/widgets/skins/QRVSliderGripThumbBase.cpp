/*
 * Paints a grip thumb at the x that the knob's value gives, from the bottom up: shadow, body,
 * band, dots. The subclass supplies the measures through Grip, so one paint routine serves thumbs
 * of different sizes.
 */
#include "ui/widgets/skins/QRVSliderGripThumbBase.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

QRVSliderGripThumbBase::QRVSliderGripThumbBase (QRVParameterKnob* knob, const Grip& grip)
    : QRVSliderLayerBase (knob),
      mGrip (grip)
{
}

void QRVSliderGripThumbBase::paint (juce::Graphics& g)
{
    const auto x = _thumbX();
    juce::Path body;
    body.addRoundedRectangle (x - mGrip.bodyHalfWidth, 0.0f, 2.0f * mGrip.bodyHalfWidth, mGrip.height, 4.0f);

    // A moved thumb casts a new shadow; a resting one reuses the cached image.
    if (body != mShadow.getLastPath())
        mShadow.invalidateCache();
    // The mode is set on every paint, ahead of the render that uses it.
    mShadow.setShadowMode (QRVNewShadowsMode_18);
    mShadow.renderForPath (g, _knobArea(), body);

    g.setColour (Colors::MONO_400);
    g.fillPath (body);

    juce::Path band;
    band.startNewSubPath (x - mGrip.bandHalfWidth, mGrip.height);
    band.lineTo (x - mGrip.bandHalfWidth, 0.0f);
    band.lineTo (x + mGrip.bandHalfWidth, 0.0f);
    band.lineTo (x + mGrip.bandHalfWidth, mGrip.height);
    band.closeSubPath();
    g.setColour (Colors::MONO_700);
    g.fillPath (band);

    g.setColour (Colors::MONO_400);
    // With a first dot at 5, a step of 4 and a diameter of 2, the dots start at 5, 9, 13 and 17
    // and end at 19.
    for (int dot = 0; dot < 4; ++dot)
        g.fillEllipse (x - mGrip.dotX, mGrip.firstDotY + (float) dot * mGrip.dotStep, mGrip.dotDiameter, mGrip.dotDiameter);
}
