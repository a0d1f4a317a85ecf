#pragma once

#include "ui/eqeditor/model/QRVTiravo_RecordMapping.h"

#include <juce_graphics/juce_graphics.h>

/** Free functions of the equaliser editor's views: the filter colours. The graph's coordinate
    mapping and the cleaning of path records are in QRVTiravo_RecordMapping.h, the hit test and the
    keeping inside of a chain in QRVTiravo_ChainGeometry.h, both the edit model's.

    Any thread may call them. */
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
}
