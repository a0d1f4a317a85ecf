/*
 * Draws the parts that several slider skins share: the rounded track and the value block of the
 * vertical sliders, and the tabs of the meter thumb. The functions keep no state; the caller
 * passes the bounds and, for the track, the shadow renderer.
 */
#include "ui/widgets/skins/QRVSliderSkinHelpers.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    constexpr float verticalCornerSize = 2.0f;
    constexpr float meterTabCornerSize = 2.0f;
    const juce::Colour meterTabOutline { 0xFF2F353Fu };
}

void QRVSliderSkinHelpers::paintVerticalTrack (juce::Graphics& g, juce::Rectangle<float> track, QRVNewShadows& shadows,
                                               juce::Rectangle<int> area)
{
    juce::Path bar;
    bar.addRoundedRectangle (track, verticalCornerSize);
    g.setColour (Colors::MONO_400);
    g.fillPath (bar);

    // The inner shadow comes after the fill, which would otherwise cover it.
    shadows.setShadowMode (QRVNewShadowsMode_17);
    shadows.renderForPath (g, area, bar);
}

void QRVSliderSkinHelpers::paintVerticalThumb (juce::Graphics& g, juce::Rectangle<float> track, float proportion)
{
    // Proportion 0 lies at the bottom, as y grows downward: a track from 10 to 50 at 0.25 gives 50
    // - 0.25 * 40 = 40.
    const auto y = track.getBottom() - proportion * track.getHeight();

    juce::Path clip;
    clip.addRoundedRectangle (track, verticalCornerSize);

    // Restores the caller's clip region on return.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    g.setColour (Colors::MONO_300);
    // The block is centred on y, so at proportion 0 the clip leaves just its upper three pixels.
    g.fillRect (juce::Rectangle<float> (track.getX(), y - 3.0f, track.getWidth(), 6.0f));
    g.setColour (Colors::MONO_400);
    g.fillRect (juce::Rectangle<float> (track.getX(), y - 1.0f, track.getWidth(), 2.0f));
}

void QRVSliderSkinHelpers::paintMeterTab (juce::Graphics& g, juce::Rectangle<float> tab, bool roundTopLeft, bool roundTopRight,
                                          bool roundBottomLeft, bool roundBottomRight, juce::Colour from, juce::Colour to,
                                          juce::Point<float> gradientEnd)
{
    juce::Path shape;
    shape.addRoundedRectangle (tab.getX(), tab.getY(), tab.getWidth(), tab.getHeight(), meterTabCornerSize, meterTabCornerSize,
                               roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);

    // The final false makes the gradient linear, not radial.
    g.setGradientFill (juce::ColourGradient (from, tab.getTopLeft(), to, gradientEnd, false));
    g.fillPath (shape);

    g.setColour (meterTabOutline);
    g.strokePath (shape, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
