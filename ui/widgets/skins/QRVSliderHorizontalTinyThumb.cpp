/*
 * Draws the tiny slider's thumb inside the outline of its track.
 */
#include "ui/widgets/skins/QRVSliderHorizontalTinyThumb.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

void QRVSliderHorizontalTinyThumb::paint (juce::Graphics& g)
{
    const auto x = _thumbX();
    // Restores the clip region on return.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, 2.5f);
    // The radius matches the track's. At the lowest value the block is centred on the left edge,
    // so its left three pixels are cut off.
    g.reduceClipRegion (track);
    g.setColour (Colors::MONO_400);
    g.fillRect (juce::Rectangle<float> (x - 3.0f, mTrackBounds.getY(), 6.0f, mTrackBounds.getHeight()));
    g.setColour (Colors::MONO_300);
    g.fillRect (juce::Rectangle<float> (x - 1.0f, mTrackBounds.getY(), 2.0f, mTrackBounds.getHeight()));
}
