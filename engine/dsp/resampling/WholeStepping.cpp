/*
 * Reduces two sample rates to a pair of whole steps by a subtractive search for their common
 * divisor: 44100 to 48000 finds 300 and gives the steps 147 and 160. When no usable pair exists,
 * the result keeps its defaults with applies false.
 */
#include "engine/dsp/resampling/WholeStepping.h"

#include <cmath>

namespace resamp
{
    namespace
    {
        constexpr int MaxSubtractions = 149;
        constexpr int MaxOutStep = 1500;
    }

    WholeSteps findWholeSteps (double srcRate, double dstRate) noexcept
    {
        double a = srcRate;
        double b = dstRate;
        double divisor = 0.0;
        bool found = false;

        for (int i = 0; i < MaxSubtractions; ++i)
        {
            if (i % 2 == 0)
            {
                a = std::fabs (a - b);

                if (a == 0.0)
                {
                    divisor = b;
                    found = true;
                    break;
                }
            }
            else
            {
                b = std::fabs (b - a);

                if (b == 0.0)
                {
                    divisor = a;
                    found = true;
                    break;
                }
            }
        }

        WholeSteps steps;

        if (! found || divisor < 1.0)
            return steps;

        const double inStep = srcRate / divisor;
        const double outStep = dstRate / divisor;

        // Subtraction can round for rates with fractions, so reaching zero does not prove a common
        // divisor and the quotients are tested too. The bound on inStep keeps its cast to int
        // defined.
        if (inStep != std::floor (inStep) || outStep != std::floor (outStep) || outStep > MaxOutStep
            || inStep > 2147483647.0)
            return steps;

        steps.applies = true;
        steps.inStep = (int) inStep;
        steps.outStep = (int) outStep;
        return steps;
    }
}
