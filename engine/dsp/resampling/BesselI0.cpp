/*
 * Evaluates one of two fixed polynomials in nested form, chosen by the magnitude of x, so the
 * result is the same for x and -x.
 */
#include "engine/dsp/resampling/BesselI0.h"

#include <cmath>

namespace resamp
{
    double besselI0 (double x) noexcept
    {
        const double ax = std::fabs (x);

        if (ax < 3.75)
        {
            const double t = ax / 3.75;
            const double t2 = t * t;

            return 1.0 + t2 * (3.5156229 + t2 * (3.0899424 + t2 * (1.2067492
                       + t2 * (0.2659732 + t2 * (0.0360768 + t2 * 0.0045813)))));
        }

        // Here ax is at least 3.75, so u never exceeds 1 and neither the division nor the square
        // root below meets a zero.
        const double u = 3.75 / ax;

        const double poly = 0.39894228 + u * (0.01328592 + u * (0.00225319 + u * (-0.00157565
                          + u * (0.00916281 + u * (-0.02057706 + u * (0.02635537
                          + u * (-0.01647633 + u * 0.00392377)))))));

        return poly * std::exp (ax) / std::sqrt (ax);
    }
}
