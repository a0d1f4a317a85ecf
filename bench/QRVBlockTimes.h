#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** Block times for a median beside a benchmark's mean: a block now and then taken from a shared
    core by another process moves the mean, not the median. */
namespace QRVBlockTimes
{
    /** Block times kept for a median: the first ones of a run, reserved before timing. */
    constexpr size_t maximumKept = 1 << 18;

    inline double median (std::vector<double> times)
    {
        if (times.empty())
            return 0.0;

        const auto middle = times.begin() + (std::ptrdiff_t) (times.size() / 2);
        std::nth_element (times.begin(), middle, times.end());
        return *middle;
    }
}
