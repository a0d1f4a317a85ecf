#pragma once

#include <cmath>

// Shared by the FFT core's translation units only: the constants of the straight-line kernels and
// the angle steps of the twiddle recurrences, in the precision of the data.
namespace sigdsp::fftdetail
{
inline constexpr double pi = 3.14159265358979323846;

/** Kernel constants; the float members are the nearest single-precision values. */
template <typename T>
struct Constants
{
    static constexpr T cos4 = T (0.7071067811865476);    // cos(pi/4) = sin(pi/4)
    static constexpr T cos8 = T (0.9238795325112867);    // cos(pi/8)
    static constexpr T sin8 = T (0.3826834323650898);    // sin(pi/8)
    static constexpr T cos16 = T (0.9807852804032304);   // cos(pi/16)
    static constexpr T sin16 = T (0.19509032201612828);  // sin(pi/16)
    static constexpr T cos316 = T (0.8314696123025452);  // cos(3pi/16)
    static constexpr T sin316 = T (0.5555702330196022);  // sin(3pi/16)
};

/** numerator / divisor, formed in double precision and rounded once to the data type. Re-seed
    angles are products of this step with element offsets, formed in the data type. */
template <typename T>
inline T angleStep (double numerator, int divisor) noexcept
{
    return T (numerator / double (divisor));
}
} // namespace sigdsp::fftdetail
