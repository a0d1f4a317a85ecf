#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/PhasorHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

// Ramps, periodic and swept waveforms, and the noise generators. Waveforms rotate unit phasors in
// double precision (a few sines and cosines per block) and round each value on store.
namespace sigdsp
{
namespace
{
using detail::Phasor;

constexpr double twoPi = 6.283185307179586476925;
constexpr double pi = 3.141592653589793238462;

/** frac(x) = x - floor(x) in single precision: the returned phases. */
inline float reduced (float x) noexcept
{
    return x - std::floor (x);
}

//==============================================================================
// The noise generators: 32-bit multiplicative congruential, x <- 663608941 x mod 2^32, each with
// its own state and lock. Function-local statics make the first use thread-safe and destroy the
// locks at exit.

constexpr std::uint32_t noiseMultiplier = 663608941u;

struct NoiseSource
{
    std::mutex mLock;
    std::uint32_t mState = 1;
};

NoiseSource& uniformSource()
{
    static NoiseSource source;
    return source;
}

NoiseSource& gaussianSource()
{
    static NoiseSource source;
    return source;
}

/** The float in [2, 4) whose 23 mantissa bits are the top 23 bits of x. */
inline float twoToFour (std::uint32_t x) noexcept
{
    const std::uint32_t bits = 0x40000000u | (x >> 9);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}
} // namespace

//==============================================================================
void BlockOps::linear (float* d, int n, float start, float end)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = (start + end) * 0.5f;
        return;
    }
    const double step = double (end - start) / double (n - 1);
    for (int i = 0; i < n; ++i)
        d[i] = float (double (start) + double (i) * step);
}

void BlockOps::exponential (float* d, int n, float start, float end, float tau)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = tau < 0.031362936f ? end : (end - start) / (std::exp (-0.5f / tau) + 1.0f) + start;
        return;
    }
    if (tau <= 0.0f)
    {
        d[0] = start;
        std::fill (d + 1, d + n, end);
        return;
    }
    // Too flat to tell from a line: the curve below would lose everything to cancellation.
    if (std::ldexp (double (tau), -26) > 1.0 / double (n - 1))
    {
        linear (d, n, start, end);
        return;
    }
    const double v = std::exp (-1.0 / double (tau));
    const double r = std::exp (-1.0 / (double (tau) * double (n - 1)));
    const double asymptote = double (start) + double (end - start) / (1.0 - v);
    const double span = double (start) - asymptote;
    double power = 1.0;
    for (int i = 0; i < n; ++i)
    {
        d[i] = float (asymptote + span * power);
        power *= r;
    }
}

void BlockOps::logspace (float* d, int n, float start, float end)
{
    if (n < 1)
        return;
    // The sign test avoids forming the product, which could underflow to 0 for tiny values.
    const bool sameSign = (start > 0.0f && end > 0.0f) || (start < 0.0f && end < 0.0f);
    if (! sameSign)
    {
        std::fill (d, d + n, 0.0f);
        return;
    }
    if (n == 1)
    {
        d[0] = std::copysign (float (std::sqrt (double (start) * double (end))), start);
        return;
    }
    const double ratio = std::pow (double (end / start), 1.0 / double (n - 1));
    double value = start;
    for (int i = 0; i < n; ++i)
    {
        d[i] = float (value);
        value *= ratio;
    }
}

//==============================================================================
float BlockOps::sine (float* d, int n, float periods, float phase, bool centred)
{
    if (centred)
        phase -= 0.5f * periods;
    if (n < 1)
        return reduced (phase);
    if (n == 1)
        d[0] = std::sin (6.2831855f * phase);
    else
        detail::rotatePhasors (twoPi * double (phase), twoPi * double (periods) / double (n - 1), n,
                               [d] (int i, const Phasor& z) { d[i] = float (z.im); });
    return reduced (phase + periods);
}

float BlockOps::cpxphasor (float* d, int n, float periods, float phase, bool centred)
{
    if (centred)
        phase -= 0.5f * periods;
    if (n < 1)
        return reduced (phase);
    const double step = n > 1 ? twoPi * double (periods) / double (n - 1) : 0.0;
    detail::rotatePhasors (twoPi * double (phase), step, n, [d] (int i, const Phasor& z) {
        d[2 * i] = float (z.re);
        d[2 * i + 1] = float (z.im);
    });
    return reduced (phase + periods);
}

float BlockOps::chirp (float* d, int n, float f1, float f2, float phase)
{
    if (n < 1)
        return reduced (phase);
    if (n == 1)
        d[0] = std::sin (6.2831855f * phase);
    else
    {
        // theta_i = 2 pi phase + 2 pi f1 L i + mu i^2: the increment of the angle grows by 2 mu per
        // sample, so the increment phasor is itself rotated by e^(i 2 mu).
        const double interval = 1.0 / double (n - 1);
        const double mu = pi * double (f2 - f1) * interval * interval;
        Phasor z = Phasor::at (twoPi * double (phase));
        Phasor increment = Phasor::at (twoPi * double (f1) * interval + mu);
        const Phasor growth = Phasor::at (2.0 * mu);
        for (int i = 0; i < n; ++i)
        {
            d[i] = float (z.im);
            z *= increment;
            increment *= growth;
        }
    }
    return reduced ((f1 + f2) * 0.5f + phase);
}

float BlockOps::expchirp (float* d, int n, float f1, float f2, float phase)
{
    const double lowest = FLT_MIN;
    const double from = std::max (double (f1), lowest);
    const double to = std::max (double (f2), lowest);
    const double intervals = n < 3 ? 1.0 : double (n - 1);
    const double g = std::log (to / from) / intervals;
    const double ratio = std::exp (g);
    const double kappa = std::fabs (g) > 1.0e-7 ? (ratio - 1.0) * from / g / intervals : from / intervals;
    const double start = double (phase) - std::floor (double (phase));

    if (n < 1)
        return float (start);
    if (n == 1)
    {
        const double psi = start + kappa;
        d[0] = std::sin (float (twoPi * (psi - std::trunc (psi))));
        return float (psi - std::trunc (psi));
    }
    // Phases accumulate explicitly in double; the per-sample increment kappa t^i grows by the
    // frequency ratio t per sample.
    double sum = 0.0, power = 1.0, psi = start;
    for (int i = 0; i < n; ++i)
    {
        psi = start + kappa * sum;
        d[i] = std::sin (float (twoPi * (psi - std::trunc (psi))));
        sum += power;
        power *= ratio;
    }
    return float (psi - std::trunc (psi));
}

float BlockOps::saw (float* d, int n, float periods, float shape, float phase, bool centred)
{
    if (centred)
        phase -= 0.5f * periods;
    const float p = reduced (phase);
    if (n < 1)
        return p;

    const float s = std::clamp (shape, 1.1920929e-7f, 0.9999999f);
    const float rising = 1.0f / s;
    const float falling = 1.0f / (s - 1.0f);
    const double step = n > 1 ? 2.0 * double (periods) / double (n - 1) : 0.0;
    // o runs over one period as [-1, 1); the wave is 0 at o = 0 and +-1, -1 at o = -s, +1 at o = s.
    double o = 2.0 * double (p);
    for (int i = 0; i < n; ++i)
    {
        if (o > 1.0)
            o -= 2.0;
        const float r = float (o);
        if (std::fabs (r) <= s)
            d[i] = r * rising;
        else
            d[i] = (r >= 0.0f ? r - 1.0f : r + 1.0f) * falling;
        o += step;
    }
    return reduced (p + periods);
}

//==============================================================================
void BlockOps::unoise (float* d, int n)
{
    if (n < 1)
        return;
    NoiseSource& source = uniformSource();
    const std::lock_guard<std::mutex> lock (source.mLock);
    std::uint32_t x = source.mState;
    for (int i = 0; i < n; ++i)
    {
        x *= noiseMultiplier;
        d[i] = twoToFour (x) - 3.0f;
    }
    source.mState = x;
}

void BlockOps::gnoise (float* d, int n, int q)
{
    if (n < 1)
        return;
    // At most 255 draws, so that the sum of 23-bit values stays below 2^31.
    const int draws = std::clamp (q, 1, 255);
    const float scale = std::sqrt (3.0f / float (draws)) * (1.0f / 4194304.0f);
    const int mean = draws << 22;

    NoiseSource& source = gaussianSource();
    const std::lock_guard<std::mutex> lock (source.mLock);
    std::uint32_t x = source.mState;
    for (int i = 0; i < n; ++i)
    {
        std::int32_t h = 0;
        for (int j = 0; j < draws; ++j)
        {
            x *= noiseMultiplier;
            h += std::int32_t (x >> 9);
        }
        d[i] = float (h - mean) * scale;
    }
    source.mState = x;
}

void BlockOps::enoise (float* d, int n)
{
    if (n < 1)
        return;
    unoise (d, n);
    for (int i = 0; i < n; ++i)
        d[i] = 0.5f * d[i] + 0.5f;
    logabs (d, n);
    for (int i = 0; i < n; ++i)
        d[i] = -d[i];
}

void BlockOps::cnoise (float* d, int n)
{
    if (n < 1)
        return;
    unoise (d, n);
    // tan(pi u / 2) by a rational approximation; near |u| = 1 through the reflected argument v, kept
    // away from 0 by the offset of one float step above 1.
    for (int i = 0; i < n; ++i)
    {
        const float u = d[i];
        if (std::fabs (u) <= 0.5f)
        {
            const float u2 = u * u;
            d[i] = (0.26903224f * u2 - 1.5839151f) * u / (u2 - 1.0083305f);
        }
        else
        {
            const float v = u > 0.0f ? 1.0000001f - u : -1.0000001f - u;
            const float v2 = v * v;
            d[i] = (v2 - 1.0083305f) / ((0.26903224f * v2 - 1.5839151f) * v);
        }
    }
}
} // namespace sigdsp
