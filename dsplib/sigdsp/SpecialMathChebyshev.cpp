#include "dsplib/sigdsp/SpecialMath.h"

#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

// Chebyshev series (conversions to and from power series, approximation of sampled data), small
// interpolation helpers and one Runge-Kutta step. Series carry co[0] at full weight.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr double pi = 3.14159265358979323846;

/** next <- 2x cur - prev, as power coefficients of degree up to degree (next may be prev). */
void chebyshevStep (double* next, const double* cur, const double* prev, int degree)
{
    for (int j = degree; j >= 1; --j)
        next[j] = 2.0 * cur[j - 1] - prev[j];
    next[0] = -prev[0];
}

/** Clenshaw's recurrence for sum co[k] T_k(x). */
double clenshaw (const double* co, int n, double x)
{
    double b1 = 0.0, b2 = 0.0;
    for (int k = n; k >= 1; --k)
    {
        const double b0 = 2.0 * x * b1 - b2 + co[k];
        b2 = b1;
        b1 = b0;
    }
    return x * b1 - b2 + co[0];
}
} // namespace

//==============================================================================
void SpecialMath::chebypoly (double* co, int n)
{
    if (! holds (n >= 0))
        return;
    std::fill (co, co + n + 1, 0.0);
    co[0] = 1.0;
    if (n == 0)
        return;

    // Two coefficient arrays take turns holding T_(k-1) and T_k; T_(k+1) overwrites T_(k-1).
    std::vector<double> other (size_t (n) + 1, 0.0);
    double* older = co;          // T_0
    double* newer = other.data(); // T_1
    newer[1] = 1.0;
    for (int k = 1; k < n; ++k)
    {
        chebyshevStep (older, newer, older, k + 1);
        std::swap (older, newer);
    }
    if (newer != co)
        std::copy (newer, newer + n + 1, co);
}

void SpecialMath::chebytops (double* co, int n)
{
    if (! holds (n >= 0))
        return;
    std::vector<double> total (size_t (n) + 1, 0.0);
    total[0] = co[0];
    if (n >= 1)
    {
        std::vector<double> prev (size_t (n) + 1, 0.0), cur (size_t (n) + 1, 0.0);
        prev[0] = 1.0; // T_0
        cur[1] = 1.0;  // T_1
        total[1] = co[1];
        for (int k = 2; k <= n; ++k)
        {
            chebyshevStep (prev.data(), cur.data(), prev.data(), k);
            std::swap (prev, cur);
            for (int j = 0; j <= k; ++j)
                total[size_t (j)] += co[k] * cur[size_t (j)];
        }
    }
    std::copy (total.begin(), total.end(), co);
}

void SpecialMath::pstocheby (double* co, int n)
{
    if (! holds (n >= 0))
        return;
    // x^i = 2^(1-i) sum_j C(i, j) T_(i-2j), the T_0 term of even i at half weight: with co[0]
    // doubled during the conversion every term can be added at full weight.
    co[0] *= 2.0;
    double scale = 1.0;
    for (int i = 1; i <= n; ++i)
    {
        const double term = co[i] * scale;
        co[i] = 0.0;
        double binomial = 1.0;
        for (int j = 0; 2 * j <= i; ++j)
        {
            co[i - 2 * j] += term * binomial;
            binomial = binomial * double (i - j) / double (j + 1);
        }
        scale *= 0.5;
    }
    co[0] *= 0.5;
}

float SpecialMath::chebyapprox (double* co, int n, const float* y, int m)
{
    if (m < 1)
        return std::numeric_limits<float>::quiet_NaN();
    if (! holds (n >= 0))
        return std::numeric_limits<float>::quiet_NaN();

    // Samples y[0] .. y[m-1] span [-1, 1]; take their linear interpolation at the Chebyshev nodes.
    std::vector<double> v (static_cast<size_t> (m));
    for (int i = 0; i < m; ++i)
    {
        const double node = std::cos (pi * (i + 0.5) / m);
        const double position = (node + 1.0) * 0.5 * (m - 1);
        const int lower = int (std::floor (position));
        const int upper = std::min (lower + 1, m - 1);
        const double fraction = position - lower;
        v[size_t (i)] = double (y[lower]) * (1.0 - fraction) + double (y[upper]) * fraction;
    }

    for (int j = 0; j <= n; ++j)
    {
        double total = 0.0;
        for (int i = 0; i < m; ++i)
            total += v[size_t (i)] * std::cos (j * pi * (i + 0.5) / m);
        co[j] = 2.0 / m * total;
    }
    co[0] *= 0.5;

    double largestError = 0.0, largestValue = 0.0;
    for (int i = 0; i < m; ++i)
    {
        const double x = m > 1 ? 2.0 * i / (m - 1) - 1.0 : -1.0;
        largestError = std::max (largestError, std::fabs (clenshaw (co, n, x) - double (y[i])));
        largestValue = std::max (largestValue, std::fabs (double (y[i])));
    }
    return float (largestError / largestValue);
}

//==============================================================================
cpx SpecialMath::paraext (float p0, float p1, float p2)
{
    // The parabola through the three points is p1 + 2 mu t + e t^2.
    const float mu = (p2 - p0) / 4.0f;
    const float e = (p0 + p2) / 2.0f - p1;
    if (std::fabs (mu) >= std::fabs (e))
        return { 0.0f, p1 };
    const float offset = -mu / e;
    return { offset, p1 + mu * offset };
}

void SpecialMath::fitcubic (double* co, float x0, float y0, float d0, float x1, float y1, float d1)
{
    if (std::fabs (x0 - x1) < FLT_MIN)
    {
        co[0] = double ((y0 + y1) / 2.0f);
        co[1] = co[2] = co[3] = 0.0;
        return;
    }
    const float r = 1.0f / (x0 - x1);
    const float s = (y0 - y1) * r;
    const float c3 = (d1 + d0 - 2.0f * s) * r * r;
    const float c2 = (d0 - s) * r - (2.0f * x0 + x1) * c3;
    const float c1 = s - (x0 + x1) * c2 - (x1 * x0 + x1 * x1 + x0 * x0) * c3;
    const float c0 = y0 - ((c3 * x0 + c2) * x0 + c1) * x0;
    co[0] = c0;
    co[1] = c1;
    co[2] = c2;
    co[3] = c3;
}

void SpecialMath::fitcubic (double* co, const float* x, const float* y)
{
    if (std::fabs (x[2] - x[1]) < FLT_MIN)
    {
        co[0] = double ((y[1] + y[2]) / 2.0f);
        co[1] = co[2] = co[3] = 0.0;
        return;
    }
    // Slopes at the inner points average the neighbouring chords (the inner chord alone where an
    // outer interval has no width).
    const float s = (y[2] - y[1]) / (x[2] - x[1]);
    const float d1 = std::fabs (x[1] - x[0]) < FLT_MIN ? s : ((y[1] - y[0]) / (x[1] - x[0]) + s) / 2.0f;
    const float d2 = std::fabs (x[3] - x[2]) < FLT_MIN ? s : (s + (y[3] - y[2]) / (x[3] - x[2])) / 2.0f;
    fitcubic (co, x[1], y[1], d1, x[2], y[2], d2);
}

void SpecialMath::fitcubic (float* co, const float* y)
{
    co[0] = y[1];
    co[1] = (y[2] - y[0]) / 2.0f;
    co[3] = (y[3] - y[1]) / 2.0f + co[1] - 2.0f * (y[2] - y[1]);
    co[2] = y[2] - y[1] - co[1] - co[3];
}

float SpecialMath::rk4 (float (*f) (float, float*, int), float* p, int np, float y, float h)
{
    const float half = h / 2.0f;
    const float k1 = f (y, p, np);
    const float k2 = f (y + half * k1, p, np);
    const float k3 = f (y + half * k2, p, np);
    const float k4 = f (y + h * k3, p, np);
    return h * ((k1 + k4) * 0.16666667f + (k2 + k3) * 0.33333334f);
}
} // namespace sigdsp
