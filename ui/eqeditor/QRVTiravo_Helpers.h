#pragma once

#include "ui/eqeditor/model/QRVTiravo_RecordMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class QRVTiravo_UIPath;

/** Free functions of the equaliser editor's views: the filter colours, the keeping of a path
    inside the graph and the hit test of a path's curves. The graph's coordinate mapping and the
    cleaning of path records, which the edit model uses too, are in QRVTiravo_RecordMapping.h.

    Message thread, except the pure mappings and getColourForIndex, which any thread may call. */
namespace QRVTiravo_Helpers
{
    /** The colour of a filter index: six palette colours in turn, brightened by 0.4 once for each
        full cycle of six. Transparent black for a negative index. */
    juce::Colour getColourForIndex (int index);

    /** A colour brightened or darkened by 0.4 the way the graph shows hover and selection: each of
        red, green and blue v becomes 255 - (255 - v) / 1.4 (brighter) or v / 1.4 (darker), cut to
        an integer; alpha kept. */
    juce::Colour brighter (juce::Colour colour);
    juce::Colour darker (juce::Colour colour);

    /** Keeps a path inside the allowed area: its points within x 0..width and, vertically, within
        the frame (visibleRangeOnly) or within the rows of +36 dB and -36 dB at the given maximum
        gain; each segment's control point is moved inward, a pixel a step, until the segment's
        curve stays within one pixel of that area. Paths of fewer than two points are left alone. */
    void sanitizePath (QRVTiravo_UIPath* path, juce::Rectangle<int> graphBounds, float maxGain, bool visibleRangeOnly);

    /** The index (from 1) of the first segment of the path whose flattened curve passes less than
        10 pixels from the event's position both horizontally and vertically, in the graph's
        coordinates; -1 when none does or the path has fewer than two points. */
    int hitTestCurve (QRVTiravo_UIPath* path, const juce::MouseEvent& event);
    int hitTestCurve (QRVTiravo_UIPath* path, juce::Point<float> positionInGraph);
}
