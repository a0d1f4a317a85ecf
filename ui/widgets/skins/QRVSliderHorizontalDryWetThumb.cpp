/*
 * Draws the dry/wet thumb as a bar centred on the value's x.
 */
#include "ui/widgets/skins/QRVSliderHorizontalDryWetThumb.h"

#include "definitions/QRVInterfaceDefines.h"

using namespace QRVInterfaceDefines;

void QRVSliderHorizontalDryWetThumb::paint (juce::Graphics& g)
{
    const auto x = _thumbX();
    g.setColour (Colors::MONO_000);
    // The radius is half the width, which makes both ends round.
    g.fillRoundedRectangle (x - 2.0f, mTrackBounds.getY() + mTrackBounds.getHeight() / 2.0f - 9.0f, 4.0f, 18.0f, 2.0f);
}
