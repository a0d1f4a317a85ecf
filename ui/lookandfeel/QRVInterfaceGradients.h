#pragma once

#include "definitions/QRVInterfaceDefines.h"

/** The two named gradients of the house palette. Each builds a two-stop gradient between two
    palette colours for the caller's points, alphas and radial flag; the alphas become bytes as
    juce::Colour::withAlpha makes them (0 at or below 0, 255 at or above 1, rounded between).
    Styles keep pointers to the `<int, int>` versions and call them while painting. Pure
    functions: any thread. */
namespace QRVInterfaceDefines::Gradients
{
    /** The pointer type of the integer-point versions. */
    using GradientFunction = juce::ColourGradient (*) (juce::Point<int>, juce::Point<int>, float, float, bool);

    /** BLUE_300 at the start point to PURPS_200 at the end point. */
    template <typename StartType, typename EndType>
    juce::ColourGradient BLUE_300_TO_PURPS_200 (juce::Point<StartType> start, juce::Point<EndType> end, float startAlpha, float endAlpha,
                                                bool radial)
    {
        return { Colors::BLUE_300.withAlpha (startAlpha), start.toFloat(), Colors::PURPS_200.withAlpha (endAlpha), end.toFloat(), radial };
    }

    /** PURPS_200 at the start point to PURPS_400 at the end point. */
    template <typename StartType, typename EndType>
    juce::ColourGradient PURPS_200_TO_PURPS_400 (juce::Point<StartType> start, juce::Point<EndType> end, float startAlpha, float endAlpha,
                                                 bool radial)
    {
        return { Colors::PURPS_200.withAlpha (startAlpha), start.toFloat(), Colors::PURPS_400.withAlpha (endAlpha), end.toFloat(), radial };
    }
}
