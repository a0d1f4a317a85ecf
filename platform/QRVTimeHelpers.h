#pragma once

#include <cstdint>

/** A monotonic high-resolution tick source for load measurement and request timing. */
namespace QRVTimeHelpers
{
    /** Ticks of a clock that never goes backwards; any thread, never blocks or allocates. */
    std::int64_t getHighResolutionTicks() noexcept;

    /** Ticks per second of getHighResolutionTicks(). */
    std::int64_t getHighResolutionTicksPerSecond() noexcept;

    /** The time between two tick readings, in seconds. */
    double ticksToSeconds (std::int64_t ticks) noexcept;
}
