/*
 * Paints the two background strips and hosts the level meter as a child component, which JUCE
 * draws after its parent, so the bars land on top of the strips.
 */
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeTrack.h"

namespace
{
    constexpr int stripHeight = 5;
}

QRVSliderHorizontalMeterLargeTrack::QRVSliderHorizontalMeterLargeTrack (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
    // The meter already exists here: its member initialiser runs after the layer base is
    // constructed, so it can ask this layer for the knob.
    addAndMakeVisible (mMeter);
}

QRVSliderHorizontalMeterLargeTrack::~QRVSliderHorizontalMeterLargeTrack() = default;

void QRVSliderHorizontalMeterLargeTrack::paint (juce::Graphics& g)
{
    // Whole pixels, truncated: with the factory's track the strips lie exactly under the bars.
    const auto x = (int) mTrackBounds.getX();
    const auto width = (int) mTrackBounds.getWidth();

    g.setColour (mTrackColour);
    g.fillRect (x, (int) mTrackBounds.getY(), width, stripHeight);
    g.fillRect (x, (int) (mTrackBounds.getBottom() - (float) stripHeight), width, stripHeight);
}

void QRVSliderHorizontalMeterLargeTrack::resized()
{
    // Equal bounds give the meter the same coordinates as this layer.
    mMeter.setBounds (getLocalBounds());
}
