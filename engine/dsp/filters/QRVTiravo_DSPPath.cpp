/*
 * Decides equality of two path descriptions by value, cheap scalars before the point list.
 */
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

bool QRVTiravo_DSPPath::operator== (const QRVTiravo_DSPPath& other) const noexcept
{
    // Floats compare exactly, without tolerance: a NaN q makes a path unequal even to itself.
    return filterType == other.filterType
        && routing == other.routing
        && q == other.q
        && points == other.points
        && range.start == other.range.start
        && range.end == other.range.end
        && range.interval == other.range.interval
        && range.skew == other.range.skew
        && range.symmetricSkew == other.range.symmetricSkew;
}
