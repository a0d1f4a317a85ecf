/*
 * Draws the small slider's track through the shared vertical track drawing, with the layer's own
 * shadow renderer and knob area.
 */
#include "ui/widgets/skins/QRVSliderVerticalSmallTrack.h"

#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

QRVSliderVerticalSmallTrack::QRVSliderVerticalSmallTrack (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
}

QRVSliderVerticalSmallTrack::~QRVSliderVerticalSmallTrack() = default;

void QRVSliderVerticalSmallTrack::paint (juce::Graphics& g)
{
    QRVSliderSkinHelpers::paintVerticalTrack (g, mTrackBounds, mShadows, _knobArea());
}
