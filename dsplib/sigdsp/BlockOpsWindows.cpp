#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/BesselI0Tables.h"
#include "dsplib/sigdsp/PhasorHelpers.h"

#include <cmath>
#include <initializer_list>

// The analysis windows. Every window is symmetric with both end samples on its edge: the two
// halves are written together from the ends inwards (gauss from the centre outwards).
namespace sigdsp
{
namespace
{
using detail::Phasor;

constexpr double pi = 3.141592653589793238462;

/** Horner's rule over coefficients given lowest power first. */
inline double horner (std::initializer_list<double> ascending, double u) noexcept
{
    double r = 0.0;
    for (auto c = ascending.end(); c != ascending.begin();)
        r = r * u + *--c;
    return r;
}

/** Highest power first, as the I0 tables store their segments. */
inline double hornerDescending (const double* c, int degree, double u) noexcept
{
    double r = c[0];
    for (int k = 1; k <= degree; ++k)
        r = r * u + c[k];
    return r;
}

/** A cosine-sum window written as a polynomial P in u = -cos(2 pi i/(n - 1)): the sum
    sum_k (-1)^k a_k cos(k theta) is a polynomial in cos(theta) by the Chebyshev identities. u comes
    from a phasor that starts at angle pi. */
void cosineSum (float* d, int n, std::initializer_list<double> polynomial)
{
    Phasor z { -1.0, 0.0 };
    const Phasor step = Phasor::at (2.0 * pi / double (n - 1));
    for (int i = 0; i <= n / 2; ++i)
    {
        // For even n the last pass rewrites the two centre samples with one value.
        d[i] = d[n - 1 - i] = float (horner (polynomial, z.re));
        z *= step;
    }
}

/** The named windows: exactly 1 for a single sample. */
void namedWindow (float* d, int n, std::initializer_list<double> polynomial)
{
    if (n < 1)
        return;
    if (n == 1)
        d[0] = 1.0f;
    else
        cosineSum (d, n, polynomial);
}
} // namespace

//==============================================================================
void BlockOps::sinc (float* d, int n, double w)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = 1.0f;
        return;
    }
    const double step = 2.0 * pi * w / double (n - 1);
    double theta = -pi * w;
    Phasor z = Phasor::at (theta);
    const Phasor rotation = Phasor::at (step);
    for (int i = 0; i < n / 2; ++i)
    {
        // sin(t)/t tends to 1 at t = 0, which w = 0 reaches everywhere.
        d[i] = d[n - 1 - i] = theta == 0.0 ? 1.0f : float (z.im / theta);
        theta += step;
        z *= rotation;
    }
    if (n % 2 == 1)
        d[n / 2] = 1.0f;
}

void BlockOps::triangle (float* d, int n)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = 1.0f;
        return;
    }
    const double step = 2.0 / double (n - 1);
    double value = 0.0;
    for (int i = 0; i <= (n - 1) / 2; ++i)
    {
        d[i] = d[n - 1 - i] = float (value);
        value += step;
    }
}

void BlockOps::trigwin2 (float* d, int n, double a0, double a1)
{
    if (n < 1)
        return;
    if (n == 1)
        d[0] = float (a0 + a1);
    else
        cosineSum (d, n, { a0, a1 });
}

void BlockOps::trigwin4 (float* d, int n, double a0, double a1, double a2, double a3)
{
    if (n < 1)
        return;
    if (n == 1)
        d[0] = float (a0 + a1 + a2 + a3);
    else
        cosineSum (d, n, { a0 - a2, a1 - 3.0 * a3, 2.0 * a2, 4.0 * a3 });
}

void BlockOps::hann (float* d, int n)
{
    namedWindow (d, n, { 0.5, 0.5 });
}

void BlockOps::hamming (float* d, int n)
{
    namedWindow (d, n, { 0.53836, 0.46164 });
}

void BlockOps::blackman (float* d, int n)
{
    namedWindow (d, n, { 0.42 - 0.08, 0.5, 0.16 });
}

void BlockOps::bhw3 (float* d, int n)
{
    namedWindow (d, n, { 0.42323 - 0.07922, 0.49755, 0.15844 });
}

void BlockOps::bhw4 (float* d, int n)
{
    namedWindow (d, n, { 0.35875 - 0.14128, 0.45325, 0.28256, 0.04672 });
}

void BlockOps::flattop (float* d, int n)
{
    namedWindow (d, n, { -0.0555, 0.1651, 0.5005, 0.3344, 0.0555 });
}

void BlockOps::gauss (float* d, int n, double q)
{
    if (n < 1)
        return;
    // exp(-2 delta^2 / e) by a multiplicative recurrence: the ratio of consecutive values itself
    // changes by a constant factor, as delta^2 grows by odd steps.
    const double e = (double (n) * q) * (double (n) * q);
    if (n % 2 == 1)
    {
        const int centre = n / 2;
        const double factor0 = std::exp (-2.0 / e);
        const double ratio = factor0 * factor0;
        double value = 1.0, factor = factor0;
        d[centre] = 1.0f;
        for (int k = 1; k <= centre; ++k)
        {
            value *= factor;
            factor *= ratio;
            d[centre - k] = d[centre + k] = float (value);
        }
    }
    else
    {
        const int half = n / 2;
        const double ratio = std::exp (-4.0 / e);
        double value = std::exp (-0.5 / e), factor = ratio;
        for (int k = 0; k < half; ++k)
        {
            d[half - 1 - k] = d[half + k] = float (value);
            value *= factor;
            factor *= ratio;
        }
    }
}

void BlockOps::kaiser (float* d, int n, double alpha)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = 1.0f;
        return;
    }
    const double norm = 1.0 / bessi0 (alpha);
    const double step = 2.0 / double (n - 1);
    double r = 0.0;
    for (int i = 0; i <= n / 2; ++i)
    {
        d[i] = d[n - 1 - i] = float (bessi0 (alpha * std::sqrt ((2.0 - r) * r)) * norm);
        r += step;
    }
}

//==============================================================================
// I0 by piecewise polynomials (tables fitted offline, see BesselI0Tables.h): near the origin in
// y = x^2/16 (the power series variable), in the middle around the integers, and beyond 12.5 as
// e^|x| sqrt(z) P(z) with z = 60/|x|, which follows the asymptotic form without its divergence.
double BlockOps::bessi0 (double x)
{
    using namespace detail;
    const double h = std::fabs (x);
    if (h < 8.5)
    {
        const double y = x * x * 0.0625;
        return hornerDescending (besselI0Low + 13 * int (y), 12, y);
    }
    if (h < 12.5)
    {
        const int k = int (h);
        return hornerDescending (besselI0Mid + 14 * (k - 8), 13, h - k);
    }
    if (std::isnan (h) || std::isinf (h))
        return h; // no table index for these
    const double z = 60.0 / h;
    return std::exp (h) * (std::sqrt (z) * hornerDescending (besselI0High + 9 * int (z), 8, z));
}
} // namespace sigdsp
