#pragma once

#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The equaliser graph's coordinate mapping and the cleaning of path records that come from
    outside the editor: pure functions, which any thread may call. */
namespace QRVTiravo_Helpers
{
    /** The vertical position, in pixels of a graph of the given height, of a gain in dB under a
        maximum gain; and the reverse. */
    float gainToY (float gainDecibels, float maxGain, float height) noexcept;
    float yToGain (float y, float maxGain, float height) noexcept;

    /** The frequency of a horizontal fraction of the graph (0 = 10 Hz, 1 = 22 kHz); the fraction
        is limited to 0..1 first. */
    float fractionToFrequency (float fraction) noexcept;

    /** Path records as the node holds them, made fit for the editor: paths without a usable point
        are dropped; the type is limited to the filter bank's modes and the routing to 1..5; a Q
        that is not finite or not above zero becomes the default Q; points whose x or y is not
        finite are dropped, a control point that is not finite straightens its segment, and every
        coordinate is limited to the span a record may hold. Returns the number of repairs. */
    int cleanRecords (std::vector<QRVTiravo_DSPPath>& records);
}
