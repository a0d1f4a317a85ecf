/*
 * Draws the small slider's track, with the shadow before the fill so that the bar covers the part
 * of it lying inside.
 */
#include "ui/widgets/skins/QRVSliderHorizontalSmallTrack.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

void QRVSliderHorizontalSmallTrack::paint (juce::Graphics& g)
{
    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, 4.0f);
    mShadow.setShadowMode (QRVNewShadowsMode_19);
    mShadow.renderForPath (g, _knobArea(), track);
    g.setColour (Colors::MONO_300);
    g.fillPath (track);
}
