#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/PhasorHelpers.h"
#include "dsplib/sigdsp/SigDspContract.h"

#include <cfloat>
#include <climits>
#include <cmath>

// Type conversions, strided (de)interleaving, range mapping, crossfades, evaluation of power and
// Chebyshev series, phase unwrapping, peak search and splitting by a condition.
namespace sigdsp
{
namespace
{
using contract::holds;
using detail::Phasor;

/** Horner's rule in the precision T of the coefficients. */
template <typename T>
void polyvalImpl (float* d, int n, const T* p, int deg)
{
    if (n < 1 || ! holds (deg >= 0))
        return;
    for (int i = 0; i < n; ++i)
    {
        const T x = d[i];
        T r = p[deg];
        for (int k = deg - 1; k >= 0; --k)
            r = r * x + p[k];
        d[i] = float (r);
    }
}

/** The polynomial at z = a + ib with real arithmetic only: the remainder of p divided by the real
    quadratic x^2 - s x - q, whose roots are z and its conjugate, evaluated at z. */
template <typename T>
void cpxpolyvalImpl (float* d, int n, const T* p, int deg)
{
    if (n < 1 || ! holds (deg >= 0))
        return;
    for (int i = 0; i < n; ++i)
    {
        const T a = d[2 * i], b = d[2 * i + 1];
        T re, im;
        if (deg == 0)
        {
            re = p[0];
            im = T (0);
        }
        else if (deg == 1)
        {
            re = a * p[1] + p[0];
            im = b * p[1];
        }
        else
        {
            const T s = a + a;
            const T q = -(a * a + b * b);
            T u = p[deg], t = p[deg - 1];
            for (int j = deg - 2; j >= 0; --j)
            {
                const T next = s * u + t;
                t = q * u + p[j];
                u = next;
            }
            re = a * u + t;
            im = b * u;
        }
        d[2 * i] = float (re);
        d[2 * i + 1] = float (im);
    }
}

/** Clenshaw's recurrence for sum p[k] T_k(x). */
template <typename T>
void chebyvalImpl (float* d, int n, const T* p, int deg)
{
    if (n < 1 || ! holds (deg >= 0))
        return;
    for (int i = 0; i < n; ++i)
    {
        if (deg == 0)
        {
            d[i] = float (p[0]);
            continue;
        }
        const T y = T (2) * T (d[i]);
        T b = 0, previous = 0;
        for (int j = deg; j >= 1; --j)
        {
            const T next = y * b - previous + p[j];
            previous = b;
            b = next;
        }
        d[i] = float ((y * T (0.5)) * b + p[0] - previous);
    }
}
} // namespace

//==============================================================================
void BlockOps::ftod (double* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = r[i];
}

void BlockOps::dtof (float* d, const double* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = float (r[i]);
}

void BlockOps::ftoi (int* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = r[i];
        if (x > 2147483520.0f)
            d[i] = INT_MAX;
        else if (x >= -2147483648.0f)
        {
            // x +- 0.5 is exact in double (a float in the int range needs at most 32 bits with the
            // half), so the truncation sees the true sum: in float, 0.49999997 + 0.5 and every odd
            // integer from 2^23 on plus 0.5 round up to the next integer.
            const double wide = double (x);
            d[i] = int (x >= 0.0f ? wide + 0.5 : wide - 0.5);
        }
        else
            d[i] = INT_MIN; // also NaN
    }
}

void BlockOps::itof (float* d, const int* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = float (r[i]);
}

void BlockOps::interleave (float* d, const float* r, int n, int stride, int offset)
{
    for (int k = 0; k < n; ++k)
        d[offset + static_cast<long long> (k) * stride] = r[k];
}

void BlockOps::deinterleave (float* d, const float* r, int n, int stride, int offset)
{
    for (int k = 0; k < n; ++k)
        d[k] = r[offset + static_cast<long long> (k) * stride];
}

void BlockOps::maplin (float* d, int n, float y1, float y2, float x1, float x2)
{
    const float dx = x1 - x2;
    float gain, offset;
    if (std::fabs (dx) >= FLT_MIN)
    {
        gain = (y1 - y2) / dx;
        offset = (y1 + y2) * 0.5f + (-0.5f * gain) * (x1 + x2);
    }
    else
    {
        // No input range: every ordinary value maps to the middle of the output range.
        gain = dx;
        offset = (y1 + y2) * 0.5f;
    }
    for (int i = 0; i < n; ++i)
        d[i] = d[i] * gain + offset;
}

//==============================================================================
void BlockOps::xfade (float* d, const float* r, int n)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = (r[0] + d[0]) * 0.5f;
        return;
    }
    const double step = 1.0 / double (n - 1);
    double weight = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float w = float (weight);
        d[i] = (r[i] - d[i]) * w + d[i];
        weight += step;
    }
}

void BlockOps::xfade (float* d, const float* r, const float* w, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = d[i] + (r[i] - d[i]) * w[i];
}

void BlockOps::pxfade (float* d, const float* r, int n)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = (r[0] + d[0]) * 0.70710677f;
        return;
    }
    constexpr double quarterTurn = 1.570796326794896619231;
    Phasor gains;
    const Phasor step = Phasor::at (quarterTurn / double (n - 1));
    for (int i = 0; i < n; ++i)
    {
        d[i] = float (gains.re) * d[i] + float (gains.im) * r[i];
        gains *= step;
    }
}

void BlockOps::polyval (float* d, int n, const float* p, int deg) { polyvalImpl (d, n, p, deg); }
void BlockOps::polyval (float* d, int n, const double* p, int deg) { polyvalImpl (d, n, p, deg); }
void BlockOps::cpxpolyval (float* d, int n, const float* p, int deg) { cpxpolyvalImpl (d, n, p, deg); }
void BlockOps::cpxpolyval (float* d, int n, const double* p, int deg) { cpxpolyvalImpl (d, n, p, deg); }
void BlockOps::chebyval (float* d, int n, const float* p, int deg) { chebyvalImpl (d, n, p, deg); }
void BlockOps::chebyval (float* d, int n, const double* p, int deg) { chebyvalImpl (d, n, p, deg); }

//==============================================================================
void BlockOps::unwrap (float* d, int n)
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    float correction = 0.0f;
    float previous = n > 0 ? d[0] : 0.0f;
    for (int i = 1; i < n; ++i)
    {
        float t = d[i] + correction - previous;
        if (std::fabs (t) < 62.831856f)
        {
            while (t > pi)
            {
                t -= twoPi;
                correction -= twoPi;
            }
            while (t < -pi)
            {
                t += twoPi;
                correction += twoPi;
            }
        }
        else
        {
            // A jump of 20 pi or more: remove whole turns at once rather than one per loop pass.
            const float turns = std::floor (((std::fabs (t) + pi) / twoPi) * 0.9999999f) * twoPi;
            if (t > pi)
            {
                t -= turns;
                correction -= turns;
                if (t > pi)
                {
                    t -= twoPi;
                    correction -= twoPi;
                }
            }
            if (t < -pi)
            {
                t += turns;
                correction += turns;
                if (t < -pi)
                {
                    t += twoPi;
                    correction += twoPi;
                }
            }
        }
        previous += t;
        d[i] = previous;
    }
}

int BlockOps::findpeaks (const float* d, int* idx, int n)
{
    int count = 0;
    for (int i = 1; i < n - 1;)
    {
        if (d[i] >= d[i - 1] && d[i] > d[i + 1])
        {
            idx[count++] = i;
            i += 2;
        }
        else
            ++i;
    }
    return count;
}

int BlockOps::finddips (const float* d, int* idx, int n)
{
    int count = 0;
    for (int i = 1; i < n - 1;)
    {
        if (d[i - 1] > d[i] && d[i] <= d[i + 1])
        {
            idx[count++] = i;
            i += 2;
        }
        else
            ++i;
    }
    return count;
}

int BlockOps::select (const float* src, const float* cond, float* pos, float* neg, int* ipos, int* ineg, int n)
{
    // Values when pos is given, indices when ipos is given; without pos the indices are the only
    // output, so ipos must be there.
    const bool values = pos != nullptr;
    const bool indices = ipos != nullptr;
    if (! holds (values || indices))
        return 0;
    const bool writeNegatives = neg != nullptr;
    if (writeNegatives && indices && ! holds (ineg != nullptr))
        return 0;

    int positives = 0, negatives = 0;
    for (int k = 0; k < n; ++k)
    {
        if (cond[k] > 0.0f) // NaN counts as not positive
        {
            if (values)
                pos[positives] = src[k];
            if (indices)
                ipos[positives] = k;
            ++positives;
        }
        else if (writeNegatives)
        {
            if (values)
                neg[negatives] = src[k];
            if (indices)
                ineg[negatives] = k;
            ++negatives;
        }
    }
    return positives;
}
} // namespace sigdsp
