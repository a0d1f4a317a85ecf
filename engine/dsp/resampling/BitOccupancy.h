#pragma once

#include <array>

namespace resamp
{
    namespace detail
    {
        constexpr std::array<int, 256> makeOccupancyTable() noexcept
        {
            std::array<int, 256> table {};
            table[0] = 1;

            for (int i = 1; i < 256; ++i)
                for (int v = i; v != 0; v >>= 1)
                    ++table[(std::size_t) i];

            return table;
        }
    }

    /** Bits needed to write each byte value; 1 for 0, so that every value needs at least one bit. */
    inline constexpr std::array<int, 256> OccupancyTable = detail::makeOccupancyTable();

    /** The number of bits needed to write a non-negative value (1 for 0), looked up one byte at a
        time. */
    int getBitOccupancy (int value) noexcept;
}
