#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A filter's chain in pixels of the graph, and the two rules of its shape that the editor keeps:
    the hit test of its segments and the keeping of the chain inside an area. Pure functions, which
    any thread may call; they allocate only the chain's flattening buffer. */
namespace QRVTiravo_ChainGeometry
{
    /** One point of a chain: its centre on whole pixels and the control point of the quadratic
        segment that ends at it (unused on the first point). */
    struct Point
    {
        juce::Point<float> centre;
        juce::Point<float> control;
    };

    using Chain = std::vector<Point>;

    /** The index (from 1) of the first segment whose flattened curve passes less than 10 pixels
        from the position both horizontally and vertically; -1 when none does or the chain has
        fewer than two points. */
    int segmentAt (const Chain& chain, juce::Point<float> position);

    /** Keeps a chain of two or more points inside x 0..width and y top..bottom: every centre is
        limited to the area (to a whole pixel), and each segment's control point is moved inward, a
        pixel a step, until the segment's curve stays within one pixel of the area. A chain of
        fewer points is left alone. */
    void keepInside (Chain& chain, float width, float top, float bottom);
}
