/*
 * Marks the value of the vertical meter slider with two small tabs at the same height, one on each
 * side of the meter.
 */
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeThumb.h"

#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

using namespace QRVSliderSkinHelpers;

QRVSliderVerticalMeterLargeThumb::QRVSliderVerticalMeterLargeThumb (QRVParameterKnob* knob)
    : QRVSliderLayerBase (knob)
{
}

QRVSliderVerticalMeterLargeThumb::~QRVSliderVerticalMeterLargeThumb() = default;

void QRVSliderVerticalMeterLargeThumb::paint (juce::Graphics& g)
{
    const auto& t = mTrackBounds;
    const auto y = t.getBottom() - _proportion() * t.getHeight();

    // With a track at a whole x, the half-pixel offset puts the one-pixel outline's vertical edges
    // on whole pixels. Both tabs are centred on y.
    const juce::Rectangle<float> left (t.getX() + 0.5f, y - 2.0f, 6.0f, 4.0f);
    const juce::Rectangle<float> right (t.getX() + 19.5f, y - 2.0f, 6.0f, 4.0f);
    // Each tab is rounded on its outer side and lightest towards the meter.
    paintMeterTab (g, left, true, false, true, false, meterTabDark, meterTabLight, left.getTopLeft() + juce::Point<float> (6.0f, 0.0f));
    paintMeterTab (g, right, false, true, false, true, meterTabLight, meterTabDark, right.getTopLeft() + juce::Point<float> (6.0f, 0.0f));
}
