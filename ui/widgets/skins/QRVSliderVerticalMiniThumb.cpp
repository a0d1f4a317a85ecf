/*
 * Draws the mini slider's value block by handing the track bounds and the current proportion to
 * the shared vertical thumb drawing.
 */
#include "ui/widgets/skins/QRVSliderVerticalMiniThumb.h"

#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

QRVSliderVerticalMiniThumb::QRVSliderVerticalMiniThumb (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
}

QRVSliderVerticalMiniThumb::~QRVSliderVerticalMiniThumb() = default;

void QRVSliderVerticalMiniThumb::paint (juce::Graphics& g)
{
    QRVSliderSkinHelpers::paintVerticalThumb (g, mTrackBounds, _proportion());
}
