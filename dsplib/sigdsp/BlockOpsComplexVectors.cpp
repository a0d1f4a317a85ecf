#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/BlockedSum.h"
#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// Complex vectors on interleaved float arrays. Element k is (d[2k], d[2k + 1]); counts are complex
// element counts. Loops are plain ascending loops over the interleaved values so that they
// vectorise, and so that the complex-to-real conversions also work in place (m[k] is written only
// after d[2k] and d[2k + 1], at or beyond k, have been read).
namespace sigdsp
{
namespace
{
using detail::blockedSum;

/** Number of interleaved values of n complex elements (0 for n < 1). */
inline long long values (int n) noexcept
{
    return n > 0 ? 2LL * n : 0;
}

float sumOfSquaredMagnitudes (const float* d, int n) noexcept
{
    // The 2n squared components summed as one real sum of squares: a head of n mod 4 complex
    // elements, then blocks of 4 complex elements.
    return float (blockedSum<8> (values (n), [d] (long long i) { return d[i] * d[i]; }));
}
} // namespace

//==============================================================================
void BlockOps::cpxset (float* d, cpx z, int n)
{
    for (int k = 0; k < n; ++k)
    {
        d[2 * k] = z.re;
        d[2 * k + 1] = z.im;
    }
}

void BlockOps::cpxcopy (float* d, const float* r, int n)
{
    if (n > 0)
        std::memmove (d, r, size_t (values (n)) * sizeof (float));
}

void BlockOps::cpxswap (float* d, float* r, int n)
{
    const long long count = values (n);
    for (long long i = 0; i < count; ++i)
        std::swap (d[i], r[i]);
}

void BlockOps::cpxconj (float* d, int n)
{
    for (int k = 0; k < n; ++k)
        d[2 * k + 1] = -d[2 * k + 1];
}

void BlockOps::cpxadd (float* d, cpx z, int n)
{
    for (int k = 0; k < n; ++k)
    {
        d[2 * k] += z.re;
        d[2 * k + 1] += z.im;
    }
}

void BlockOps::cpxadd (float* d, const float* r, int n)
{
    const long long count = values (n);
    for (long long i = 0; i < count; ++i)
        d[i] += r[i];
}

void BlockOps::cpxsub (float* d, cpx z, int n)
{
    for (int k = 0; k < n; ++k)
    {
        d[2 * k] -= z.re;
        d[2 * k + 1] -= z.im;
    }
}

void BlockOps::cpxsub (float* d, const float* r, int n)
{
    const long long count = values (n);
    for (long long i = 0; i < count; ++i)
        d[i] -= r[i];
}

void BlockOps::cpxmul (float* d, cpx z, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float re = d[2 * k], im = d[2 * k + 1];
        d[2 * k] = re * z.re - im * z.im;
        d[2 * k + 1] = re * z.im + im * z.re;
    }
}

void BlockOps::cpxmul (float* d, const float* r, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float re = d[2 * k], im = d[2 * k + 1];
        const float rr = r[2 * k], ri = r[2 * k + 1];
        d[2 * k] = re * rr - im * ri;
        d[2 * k + 1] = re * ri + im * rr;
    }
}

void BlockOps::cpxmac (float* d, const float* r, cpx z, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float rr = r[2 * k], ri = r[2 * k + 1];
        d[2 * k] += rr * z.re - ri * z.im;
        d[2 * k + 1] += rr * z.im + ri * z.re;
    }
}

void BlockOps::cpxinv (float* d, int n, bool)
{
    // Below the smallest normal float the squared magnitude loses precision (or flushes to 0), so
    // the reciprocal is formed in double; below 8.6e-78 even that would overflow.
    for (int k = 0; k < n; ++k)
    {
        const float a = d[2 * k], b = d[2 * k + 1];
        const float p = a * a + b * b;
        if (p >= FLT_MIN)
        {
            const float reciprocal = 1.0f / p;
            d[2 * k] = a * reciprocal;
            d[2 * k + 1] = b * -reciprocal;
        }
        else
        {
            const double wide = double (a) * a + double (b) * b;
            const double q = wide > 8.636169584606055e-78 ? 1.0 / wide
                                                          : std::numeric_limits<double>::infinity();
            d[2 * k] = float (a * q);
            d[2 * k + 1] = float (-b * q);
        }
    }
}

void BlockOps::cpxprune (float* d, float thr, float val, int n)
{
    const float threshold = thr * thr;
    for (int k = 0; k < n; ++k)
    {
        const float a = d[2 * k], b = d[2 * k + 1];
        if (threshold >= a * a + b * b)
        {
            d[2 * k] = val;
            d[2 * k + 1] = 0.0f;
        }
    }
}

float BlockOps::cpxnormalize (float* d, int n)
{
    const float length = std::sqrt (sumOfSquaredMagnitudes (d, n));
    if (! (length >= FLT_MIN))
        return 1.0f;
    const float factor = 1.0f / length;
    const long long count = values (n);
    for (long long i = 0; i < count; ++i)
        d[i] *= factor;
    return factor;
}

void BlockOps::cpxcombine (float* d, const float* m, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float a = d[2 * k], b = d[2 * k + 1];
        const float factor = m[k] / std::sqrt (std::max (a * a + b * b, FLT_MIN));
        d[2 * k] = a * factor;
        d[2 * k + 1] = b * factor;
    }
}

//==============================================================================
cpx BlockOps::cpxsum (const float* d, int n)
{
    const auto re = blockedSum<8> (n, [d] (long long k) { return d[2 * k]; });
    const auto im = blockedSum<8> (n, [d] (long long k) { return d[2 * k + 1]; });
    return { float (re), float (im) };
}

cpx BlockOps::cpxdotp (const float* d, const float* r, int n)
{
    // d conj(r) = (dr rr + di ri) + i (di rr - dr ri)
    const auto re = blockedSum<4> (n, [d, r] (long long k)
    {
        return d[2 * k] * r[2 * k] + d[2 * k + 1] * r[2 * k + 1];
    });
    const auto im = blockedSum<4> (n, [d, r] (long long k)
    {
        return d[2 * k + 1] * r[2 * k] - d[2 * k] * r[2 * k + 1];
    });
    return { float (re), float (im) };
}

float BlockOps::cpxenergy (const float* d, int n)
{
    return sumOfSquaredMagnitudes (d, n);
}

float BlockOps::cpxnorm (const float* d, int n)
{
    return std::sqrt (sumOfSquaredMagnitudes (d, n));
}

float BlockOps::cpxpower (const float* d, int n)
{
    if (n < 1)
        return std::numeric_limits<float>::quiet_NaN();
    return sumOfSquaredMagnitudes (d, n) / float (n);
}

float BlockOps::cpxrms (const float* d, int n)
{
    return std::sqrt (cpxpower (d, n));
}

//==============================================================================
void BlockOps::cpxmag (float* m, const float* d, int n)
{
    // Formed in double: no overflow of the squares and a correctly rounded magnitude.
    for (int k = 0; k < n; ++k)
    {
        const double a = d[2 * k], b = d[2 * k + 1];
        m[k] = float (std::sqrt (a * a + b * b));
    }
}

void BlockOps::cpxpow (float* m, const float* d, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float a = d[2 * k], b = d[2 * k + 1];
        m[k] = a * a + b * b;
    }
}

void BlockOps::cpxarg (float* m, const float* d, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float a = d[2 * k], b = d[2 * k + 1];
        m[k] = std::atan2 (b, a);
    }
}

void BlockOps::cpxre (float* m, const float* d, int n)
{
    for (int k = 0; k < n; ++k)
        m[k] = d[2 * k];
}

void BlockOps::cpxim (float* m, const float* d, int n)
{
    for (int k = 0; k < n; ++k)
        m[k] = d[2 * k + 1];
}

void BlockOps::realtocpx (float* d, const float* re, const float* im, int n)
{
    if (! contract::holds (re != nullptr || im != nullptr))
        return;
    for (int k = n - 1; k >= 0; --k)
    {
        const float a = re != nullptr ? re[k] : 0.0f;
        const float b = im != nullptr ? im[k] : 0.0f;
        d[2 * k] = a;
        d[2 * k + 1] = b;
    }
}

void BlockOps::cpxptc (float* d, const float* mag, const float* phase, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float r = mag[k], angle = phase[k];
        d[2 * k] = r * std::cos (angle);
        d[2 * k + 1] = r * std::sin (angle);
    }
}
} // namespace sigdsp
