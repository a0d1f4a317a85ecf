#pragma once

#include "ui/widgets/drawing/QRVNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing shared by the meter and vertical slider skins. Message thread, inside paint calls. */
namespace QRVSliderSkinHelpers
{
    /** A vertical slider's track: a MONO_400 rounded bar (corner 2) with a one-pixel inner
        shadow (mode 17) over it, the shadow rendered for the layer's whole area. */
    void paintVerticalTrack (juce::Graphics& g, juce::Rectangle<float> track, QRVNewShadows& shadows, juce::Rectangle<int> area);

    /** A vertical slider's thumb at the proportion, cut by the track's rounded ends: a six-pixel
        MONO_300 block with a two-pixel MONO_400 line in its middle. */
    void paintVerticalThumb (juce::Graphics& g, juce::Rectangle<float> track, float proportion);

    /** One value tab of a meter thumb: the rounded corners that the flags name (corner 2), a
        gradient from `from` at the tab's top-left corner to `to` at `gradientEnd`, and a dark
        one-pixel outline. */
    void paintMeterTab (juce::Graphics& g, juce::Rectangle<float> tab, bool roundTopLeft, bool roundTopRight,
                        bool roundBottomLeft, bool roundBottomRight, juce::Colour from, juce::Colour to,
                        juce::Point<float> gradientEnd);

    /** The two colours of a meter tab's gradient, light end second. */
    inline const juce::Colour meterTabDark { 0xFF616C80u };
    inline const juce::Colour meterTabLight { 0xFF909CB3u };
}
