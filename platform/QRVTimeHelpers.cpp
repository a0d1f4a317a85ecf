/*
 * Reads the steady clock as whole nanoseconds from an arbitrary starting point, so only
 * differences between readings mean anything: a difference of 1,500,000,000 ticks converts to 1.5
 * seconds.
 */
#include "platform/QRVTimeHelpers.h"

#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;
    using Ticks = std::chrono::nanoseconds;
}

std::int64_t QRVTimeHelpers::getHighResolutionTicks() noexcept
{
    return std::chrono::duration_cast<Ticks> (Clock::now().time_since_epoch()).count();
}

std::int64_t QRVTimeHelpers::getHighResolutionTicksPerSecond() noexcept
{
    return Ticks::period::den / Ticks::period::num;
}

double QRVTimeHelpers::ticksToSeconds (std::int64_t ticks) noexcept
{
    return static_cast<double> (ticks) / static_cast<double> (getHighResolutionTicksPerSecond());
}
