/*
 * Finds the highest non-zero byte and adds the bits below it to that byte's table entry: 300 gives
 * 8 + OccupancyTable[1] = 9.
 */
#include "engine/dsp/resampling/BitOccupancy.h"

namespace resamp
{
    int getBitOccupancy (int value) noexcept
    {
        // A negative value becomes one with its top bit set and yields 32.
        const auto v = (unsigned int) value;

        if (v >= (1u << 24))
            return 24 + OccupancyTable[v >> 24];

        if (v >= (1u << 16))
            return 16 + OccupancyTable[v >> 16];

        if (v >= (1u << 8))
            return 8 + OccupancyTable[v >> 8];

        return OccupancyTable[v];
    }
}
