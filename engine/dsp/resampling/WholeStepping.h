#pragma once

namespace resamp
{
    /** Whole stepping between two rates: both are whole multiples of a common divisor G, found
        by repeated subtraction (a := |a - b| and b := |b - a| alternately from a = source rate and
        b = destination rate, giving up after 149 subtractions). Applies when G is at least 1,
        source / G (the input step) and destination / G (the output step) are whole numbers and
        the output step is at most 1500. */
    struct WholeSteps
    {
        bool applies = false;
        int inStep = 0;
        int outStep = 0;
    };

    WholeSteps findWholeSteps (double srcRate, double dstRate) noexcept;
}
