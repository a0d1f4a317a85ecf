/*
 * Draws the meter slider's thumb as two 4 by 6 tabs centred on the value's x, one at each long
 * edge of the track.
 */
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeThumb.h"

#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

using namespace QRVSliderSkinHelpers;

QRVSliderHorizontalMeterLargeThumb::QRVSliderHorizontalMeterLargeThumb (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
}

QRVSliderHorizontalMeterLargeThumb::~QRVSliderHorizontalMeterLargeThumb() = default;

void QRVSliderHorizontalMeterLargeThumb::paint (juce::Graphics& g)
{
    const auto& t = mTrackBounds;
    const auto x = t.getX() + _proportion() * t.getWidth();

    // Both tabs stay half a pixel inside the track: the lower one starts 6.5 above the bottom and
    // is 6 high.
    const juce::Rectangle<float> upper (x - 2.0f, t.getY() + 0.5f, 4.0f, 6.0f);
    const juce::Rectangle<float> lower (x - 2.0f, t.getBottom() - 6.5f, 4.0f, 6.0f);
    paintMeterTab (g, upper, true, true, false, false, meterTabDark, meterTabLight, upper.getTopLeft() + juce::Point<float> (4.0f, 6.0f));
    // Flags and colours are the reverse of the upper tab's; the last point is again the tab's
    // bottom right corner.
    paintMeterTab (g, lower, false, false, true, true, meterTabLight, meterTabDark, lower.getTopLeft() + juce::Point<float> (4.0f, 6.0f));
}
