#include "dsplib/halfband/PolyphaseDesigner.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace halfband
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Theta-series terms at or below this magnitude end a sum (the term itself is included). */
constexpr double seriesEnd = 1e-100;

/** For q in (0, 1) the series end after a few dozen terms; for a q outside it (no design gives
    one) they would run on, so they stop at this many terms, where i^2 still fits an int, or at
    the first non-finite term. */
constexpr int maxSeriesTerms = 32768;

bool endsSeries (double term, int termIndex)
{
    return std::fabs (term) <= seriesEnd || ! std::isfinite (term) || termIndex >= maxSeriesTerms;
}

using DelayFunction = double (*) (double const*, int, double, bool);

/** x^exponent by binary exponentiation, exponent >= 0: the series below need exact integer powers
    of q, and squaring keeps them closer than pow's general path. */
double integerPower (double x, int exponent)
{
    double result = 1.0;
    double square = x;
    for (unsigned bits = unsigned (exponent); bits != 0; bits >>= 1)
    {
        if ((bits & 1u) != 0)
            result *= square;
        square *= square;
    }
    return result;
}

/** An already integral double as an int, saturated to the int range (NaN gives 0), so that
    arguments outside the design domain give a meaningless order rather than undefined behaviour. */
int saturatedInt (double x)
{
    if (! (x == x))
        return 0;
    if (x >= double (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int (x);
}

/** The unrounded order ceil(ln(a^2/16)/ln q) with a = p/(1 - p), p = 10^(-attenuation/10). */
int orderBeforeRounding (double attenuation, double q)
{
    const double p = std::pow (10.0, -attenuation / 10.0);
    const double a = p / (1.0 - p);
    return saturatedInt (std::trunc (std::ceil (std::log (a * a / 16.0) / std::log (q))));
}

/** Attenuation (dB) of the elliptic half-band design of the given order at q. */
double attenuationAt (double q, int order)
{
    const double h = std::exp (std::log (q) * double (order) / 2.0);
    return -10.0 * std::log10 (4.0 * h / (1.0 + 4.0 * h));
}

PolyphaseDesigner::ResCode searchForDelay (DelayFunction delayOf, double* coefs, double* atten_out,
                                           double* tbw_out, int n, double delay, double f, double tol,
                                           double atten_min, double atten_max, double tbw1, double tbw2)
{
    if (n > PolyphaseDesigner::MAX_SEARCH_COEFS)
        return PolyphaseDesigner::ResCode_TOO_MANY_COEFS;

    const int order = 2 * n + 1;

    double scratchA[PolyphaseDesigner::MAX_SEARCH_COEFS];
    double scratchB[PolyphaseDesigner::MAX_SEARCH_COEFS];
    PolyphaseDesigner::compute_coefs_spec_order_tbw (scratchB, n, tbw2);
    PolyphaseDesigner::compute_coefs_spec_order_tbw (scratchA, n, tbw1);
    const double delayB = delayOf (scratchB, n, f, false);
    double delayA = delayOf (scratchA, n, f, false);

    if ((delay - delayA) * (delayB - delay) <= 0.0)
        return PolyphaseDesigner::ResCode_DELAY_NOT_BRACKETED;

    // Bisection: [tbw1, tbw2] keeps the wanted delay between its end delays; delayA follows tbw1.
    double middle = tbw1;
    bool precise = false;
    for (int evaluation = 0; evaluation < PolyphaseDesigner::MAX_SEARCH_EVALUATIONS && ! precise; ++evaluation)
    {
        middle = (tbw1 + tbw2) * 0.5;
        PolyphaseDesigner::compute_coefs_spec_order_tbw (coefs, n, middle);
        const double delayMiddle = delayOf (coefs, n, f, false);

        if ((delay - delayMiddle) * (delay - delayA) < 0.0)
        {
            tbw2 = middle;
        }
        else
        {
            tbw1 = middle;
            delayA = delayMiddle;
        }
        precise = std::fabs (delayMiddle - delay) <= tol;
    }

    if (! precise)
        return PolyphaseDesigner::ResCode_PRECISION_NOT_MET;

    double k = 0.0, q = 0.0;
    PolyphaseDesigner::compute_transition_param (k, q, middle);
    const double attenuation = attenuationAt (q, order);
    if (attenuation < atten_min || attenuation > atten_max)
        return PolyphaseDesigner::ResCode_ATTENUATION_OUT_OF_RANGE;

    if (atten_out != nullptr)
        *atten_out = attenuation;
    if (tbw_out != nullptr)
        *tbw_out = middle;
    return PolyphaseDesigner::ResCode_OK;
}
} // namespace

//==============================================================================
int PolyphaseDesigner::compute_nbr_coefs_from_proto (double attenuation, double tbw)
{
    double k = 0.0, q = 0.0;
    compute_transition_param (k, q, tbw);
    const int m = orderBeforeRounding (attenuation, q);
    return (m == 0 || m == 1) ? 1 : (m >> 1);
}

int PolyphaseDesigner::compute_order (double attenuation, double q)
{
    const int m = orderBeforeRounding (attenuation, q);
    return (m == 0 || m == 1) ? 3 : (m | 1);
}

void PolyphaseDesigner::compute_transition_param (double& k, double& q, double tbw)
{
    k = std::tan ((1.0 - 2.0 * tbw) * pi / 4.0);
    k *= k;

    // Nome of the elliptic modulus from its leading series terms.
    const double r = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - r) / (1.0 + r);
    const double e4 = (e * e) * (e * e);
    q = (((150.0 * e4 + 15.0) * e4 + 2.0) * e4 + 1.0) * e;
}

double PolyphaseDesigner::compute_atten (double q, int order)
{
    return attenuationAt (q, order);
}

double PolyphaseDesigner::compute_atten_from_order_tbw (int n, double tbw)
{
    double k = 0.0, q = 0.0;
    compute_transition_param (k, q, tbw);
    return attenuationAt (q, 2 * n + 1);
}

int PolyphaseDesigner::compute_coefs (double* coefs, double attenuation, double tbw)
{
    double k = 0.0, q = 0.0;
    compute_transition_param (k, q, tbw);
    const int order = compute_order (attenuation, q);
    const int n = (order - 1) / 2;
    for (int i = 0; i < n; ++i)
        coefs[i] = compute_coef (i, k, q, order);
    return n;
}

void PolyphaseDesigner::compute_coefs_spec_order_tbw (double* coefs, int n, double tbw)
{
    double k = 0.0, q = 0.0;
    compute_transition_param (k, q, tbw);
    const int order = 2 * n + 1;
    for (int i = 0; i < n; ++i)
        coefs[i] = compute_coef (i, k, q, order);
}

double PolyphaseDesigner::compute_coef (int index, double k, double q, int order)
{
    const int c = index + 1;
    const double num = compute_acc_num (q, order, c);
    const double den = compute_acc_den (q, order, c);

    const double w = std::pow (q, 0.25) * num / (den + 0.5);
    const double w2 = w * w;
    const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
    return (1.0 - x) / (1.0 + x);
}

double PolyphaseDesigner::compute_acc_num (double q, int order, int c)
{
    double sum = 0.0;
    double sign = 1.0;
    for (int i = 0;; ++i)
    {
        const double term = sign * integerPower (q, i * (i + 1)) * std::sin (double (std::int64_t (c) * (2 * i + 1)) * pi / double (order));
        sum += term;
        if (endsSeries (term, i))
            return sum;
        sign = -sign;
    }
}

double PolyphaseDesigner::compute_acc_den (double q, int order, int c)
{
    double sum = 0.0;
    double sign = -1.0;
    for (int j = 1;; ++j)
    {
        const double term = sign * integerPower (q, j * j) * std::cos (double (2 * std::int64_t (c) * j) * pi / double (order));
        sum += term;
        if (endsSeries (term, j))
            return sum;
        sign = -sign;
    }
}

//==============================================================================
double PolyphaseDesigner::compute_phase_delay (double const* coefs, int n, double f, bool flip)
{
    // The second path starts one sample late.
    double pathDelay[2] = { 0.0, 1.0 };
    for (int i = 0; i < n; ++i)
        pathDelay[i & 1] += compute_unit_phase_delay (coefs[i], f, flip);

    if (f > 0.0 && ! flip)
    {
        // Phase delay of the average of two unit phasors with delays P0 and P1.
        const double w = 2.0 * pi * f;
        const double spread = (pathDelay[1] - pathDelay[0]) * w;
        return pathDelay[0] + std::atan2 (std::sin (spread), 1.0 + std::cos (spread)) / w;
    }
    return pathDelay[0];
}

double PolyphaseDesigner::compute_group_delay (double const* coefs, int n, double f, bool flip)
{
    double total = 0.0;
    for (int i = 0; i < n; i += 2)
        total += compute_unit_group_delay (coefs[i], f, flip);
    return total;
}

double PolyphaseDesigner::compute_unit_phase_delay (double a, double f, bool flip)
{
    const double s = flip ? -1.0 : 1.0;
    const double w = 2.0 * pi * f;
    if (w <= 0.0)
        return -2.0 * s * (a - s) / (a + s);

    const double u = (a + s) * std::cos (w);
    const double v = (a - s) * std::sin (w);
    const double phase = std::atan2 (2.0 * s * u * v, (u * u - v * v) * s);

    // The section's phase runs over a whole turn across the band; unwrap the principal value.
    return (s * -phase < 0.0) ? (2.0 * s * pi - phase) / w : -phase / w;
}

double PolyphaseDesigner::compute_unit_group_delay (double a, double f, bool flip)
{
    const double s = flip ? -1.0 : 1.0;
    const double w = 2.0 * pi * f;
    return 2.0 * (1.0 - a * a) / (1.0 + a * a + 2.0 * s * a * std::cos (2.0 * w));
}

//==============================================================================
PolyphaseDesigner::ResCode PolyphaseDesigner::compute_coefs_spec_order_pdly (double* coefs, double* atten_out,
                                                                             double* tbw_out, int n, double delay,
                                                                             double f, double tol, double atten_min,
                                                                             double atten_max, double tbw1, double tbw2)
{
    return searchForDelay (&compute_phase_delay, coefs, atten_out, tbw_out, n, delay, f, tol, atten_min,
                           atten_max, tbw1, tbw2);
}

PolyphaseDesigner::ResCode PolyphaseDesigner::compute_coefs_spec_order_gdly (double* coefs, double* atten_out,
                                                                             double* tbw_out, int n, double delay,
                                                                             double f, double tol, double atten_min,
                                                                             double atten_max, double tbw1, double tbw2)
{
    return searchForDelay (&compute_group_delay, coefs, atten_out, tbw_out, n, delay, f, tol, atten_min,
                           atten_max, tbw1, tbw2);
}
} // namespace halfband
