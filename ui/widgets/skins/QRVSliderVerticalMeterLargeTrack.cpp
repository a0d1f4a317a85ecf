/*
 * Paints the resting background of the two meter bars and lays the live meter over it as a child.
 */
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeTrack.h"

QRVSliderVerticalMeterLargeTrack::QRVSliderVerticalMeterLargeTrack (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
    addAndMakeVisible (mMeter);
}

QRVSliderVerticalMeterLargeTrack::~QRVSliderVerticalMeterLargeTrack() = default;

void QRVSliderVerticalMeterLargeTrack::paint (juce::Graphics& g)
{
    // A child is drawn after its parent's paint, so the levels cover these bars.
    g.setColour (QRVInterfaceDefines::Colors::MONO_700);
    g.fillRect (mLeftBar);
    g.fillRect (mRightBar);
}

void QRVSliderVerticalMeterLargeTrack::resized()
{
    mMeter.setBounds (getLocalBounds());
}
