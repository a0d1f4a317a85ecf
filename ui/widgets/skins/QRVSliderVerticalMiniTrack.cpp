/*
 * Draws the mini slider's track through the shared vertical track drawing, with the layer's own
 * shadow renderer and knob area.
 */
#include "ui/widgets/skins/QRVSliderVerticalMiniTrack.h"

#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

QRVSliderVerticalMiniTrack::QRVSliderVerticalMiniTrack (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
}

QRVSliderVerticalMiniTrack::~QRVSliderVerticalMiniTrack() = default;

void QRVSliderVerticalMiniTrack::paint (juce::Graphics& g)
{
    QRVSliderSkinHelpers::paintVerticalTrack (g, mTrackBounds, mShadows, _knobArea());
}
