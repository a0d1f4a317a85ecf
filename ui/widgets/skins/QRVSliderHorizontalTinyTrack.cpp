/*
 * Draws the tiny slider's track, fill first, because the inner shadow has to lie on top of the bar
 * to be seen.
 */
#include "ui/widgets/skins/QRVSliderHorizontalTinyTrack.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

void QRVSliderHorizontalTinyTrack::paint (juce::Graphics& g)
{
    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, 2.5f);
    g.setColour (Colors::MONO_400);
    g.fillPath (track);
    mShadow.setShadowMode (QRVNewShadowsMode_17);
    mShadow.renderForPath (g, _knobArea(), track);
}
