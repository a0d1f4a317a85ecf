#pragma once

#include <juce_core/juce_core.h>

/** One filter path of the equaliser as the editor hands it to the DSP: a filter type, a channel
    routing, a Q and a chain of points in the normalised frequency/gain plane.

    Point 0 is the filter point; every following point k ends a quadratic segment from point k - 1
    whose control point is stored with point k (the control values of point 0 belong to no
    segment). x runs along the frequency axis (0 = 10 Hz, 1 = 22 kHz), y down the gain axis (0 is
    the top of the graph, 0.5 is 0 dB).

    A plain value type; copying it copies its points and its range. */
struct QRVTiravo_DSPPath
{
    /** The channels a path filters. Any other value leaves the signal of that path untouched. */
    enum Routing : int
    {
        leftRouting = 1,
        rightRouting = 2,
        stereoRouting = 3,
        midRouting = 4,
        sideRouting = 5
    };

    /** One point of a path and the control point of the segment that ends at it. */
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
        float controlX = 0.0f;
        float controlY = 0.0f;

        bool operator== (const Point& other) const noexcept
        {
            return x == other.x && y == other.y && controlX == other.controlX && controlY == other.controlY;
        }

        bool operator!= (const Point& other) const noexcept { return ! (*this == other); }
    };

    /** The range through which the filter's x position is mapped: 0 to 1, no interval, skew 1,
        symmetric skew (the filter bank skews its own use of it by Pinch). */
    static juce::NormalisableRange<float> makeDefaultRange() { return { 0.0f, 1.0f, 0.0f, 1.0f, true }; }

    /** Q of a new path: -3.0103 dB. */
    static constexpr float defaultQ = 0.70710677f;

    /** The widest span of a coordinate: a gain of +36 dB or -36 dB drawn under the 6 dB scale
        lies at y = -2.5 or 3.5. Coordinates from outside the editor are limited to it. */
    static constexpr float lowestCoordinate = -2.5f;
    static constexpr float highestCoordinate = 3.5f;

    /** The most paths in a list, and points in a path, that a stored state carries: the editor
        makes no more, and a stored state's reader loads no more. */
    static constexpr int maxPaths = 64;
    static constexpr int maxPoints = 64;

    int filterType = 4;                 ///< a QRVFilterMode number; a new path is a peak
    int routing = stereoRouting;
    float q = defaultQ;                 ///< linear
    juce::Array<Point> points;
    juce::NormalisableRange<float> range = makeDefaultRange();

    /** Same type, routing, Q, points and range (the range's converter functions aside). */
    bool operator== (const QRVTiravo_DSPPath& other) const noexcept;
    bool operator!= (const QRVTiravo_DSPPath& other) const noexcept { return ! (*this == other); }
};
