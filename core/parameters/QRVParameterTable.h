#pragma once

#include "core/parameters/QRVParamInfo.h"
#include "definitions/QRVParameters.h"

/** The effect's eight host parameters: index 0 Input, 1 Output, 2 Dry Wet, 3 Morph, 4 Shift
    (identifier and node name "Offset"), 5 Pinch, 6 Spread, 7 Scale. */
namespace QRVParameters
{
    /** A fresh table entry for host parameter `index` (new strings, new converters, nothing
        cached). An index outside 0 to 7 gives the empty entry: no mapping, node 0, not modulatable.
        Any thread. */
    QRVParamInfo getParameterInfo (int index);
}
