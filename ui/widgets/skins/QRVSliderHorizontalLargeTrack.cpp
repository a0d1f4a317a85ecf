/*
 * Draws the large slider's track, shadow first, so that the fill covers whatever part of the
 * shadow falls inside the bar.
 */
#include "ui/widgets/skins/QRVSliderHorizontalLargeTrack.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

void QRVSliderHorizontalLargeTrack::paint (juce::Graphics& g)
{
    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, 5.0f);
    QRVNewShadows shadow;
    shadow.setShadowMode (QRVNewShadowsMode_19);
    shadow.renderForPath (g, _knobArea(), track);
    g.setColour (Colors::MONO_300);
    g.fillPath (track);
}
