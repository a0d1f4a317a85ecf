#pragma once

namespace resamp
{
    /** The modified Bessel function of the first kind and order 0 by the polynomial approximations
        of Abramowitz and Stegun (9.8.1 below 3.75, 9.8.2 from 3.75 on); the filter windows of the
        resampler are defined with these approximations. */
    double besselI0 (double x) noexcept;
}
