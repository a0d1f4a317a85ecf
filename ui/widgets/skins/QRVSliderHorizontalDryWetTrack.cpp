/*
 * Draws the "Dry" caption at the layer's left edge, then the track bar and its shadow.
 */
#include "ui/widgets/skins/QRVSliderHorizontalDryWetTrack.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

void QRVSliderHorizontalDryWetTrack::paint (juce::Graphics& g)
{
    g.setFont (Fonts::INTERTEXT_SM());
    g.setColour (Colors::MONO_100);
    g.drawText ("Dry", juce::Rectangle<float> (0.0f, 0.0f, 26.0f, (float) getHeight()), juce::Justification::centredLeft, true);

    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, 3.0f);
    g.setColour (Colors::MONO_400);
    g.fillPath (track);
    // The shadow comes after the fill, which would otherwise paint over the part inside the bar.
    mShadow.setShadowMode (QRVNewShadowsMode_17);
    mShadow.renderForPath (g, _knobArea(), track);
}
