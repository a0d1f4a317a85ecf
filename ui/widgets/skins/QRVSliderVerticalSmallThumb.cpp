/*
 * Draws the small slider's value block by handing the track bounds and the current proportion to
 * the shared vertical thumb drawing.
 */
#include "ui/widgets/skins/QRVSliderVerticalSmallThumb.h"

#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

QRVSliderVerticalSmallThumb::QRVSliderVerticalSmallThumb (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
}

QRVSliderVerticalSmallThumb::~QRVSliderVerticalSmallThumb() = default;

void QRVSliderVerticalSmallThumb::paint (juce::Graphics& g)
{
    QRVSliderSkinHelpers::paintVerticalThumb (g, mTrackBounds, _proportion());
}
