#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

// Stateful block filters: each call continues the filter from the caller's state, so a signal
// split into blocks anywhere gives the result of one call on the whole signal.
namespace sigdsp
{
namespace
{
using contract::holds;

//==============================================================================
// Offsets of the recursive sections. Each of iir1, viir1 and biquad owns a 32-bit congruential
// generator (x <- 663608941 x mod 2^32, starting at 1) advanced once per call. The update is one
// atomic read-modify-write, so concurrent calls each take a distinct draw and never race.

constexpr std::uint32_t offsetMultiplier = 663608941u;

std::atomic<std::uint32_t> iir1Generator { 1u };
std::atomic<std::uint32_t> viir1Generator { 1u };
std::atomic<std::uint32_t> biquadGenerator { 1u };

/** Advances the generator and returns R in [2, 4): the exponent of 2.0 with the top 23 bits of the
    new state as mantissa. */
float drawOffsetBase (std::atomic<std::uint32_t>& generator) noexcept
{
    std::uint32_t x = generator.load (std::memory_order_relaxed);
    while (! generator.compare_exchange_weak (x, x * offsetMultiplier, std::memory_order_relaxed))
    {
    }
    const std::uint32_t bits = 0x40000000u | ((x * offsetMultiplier) >> 9);
    float r;
    std::memcpy (&r, &bits, sizeof r);
    return r;
}

/** The three offsets drawn from R, in single precision. */
struct Offsets
{
    float d0, d1, d2;

    explicit Offsets (float r) noexcept : d0 ((2.0f + r) * 2.5e-16f), d1 (-1.5e-16f * r), d2 (8e-17f) {}
};

/** The FIR sum of one output in the precision of the coefficients; x[-1-k] come from the state. */
template <typename T>
float firOutput (const float* x, int i, const T* h, int order, const float* state) noexcept
{
    T sum = h[0] * T (x[i]);
    for (int k = 1; k <= order; ++k)
    {
        const int index = i - k;
        sum += h[k] * T (index >= 0 ? x[index] : state[-1 - index]);
    }
    return float (sum);
}

template <typename T>
void firImpl (float* x, int n, const T* h, int order, float* state)
{
    if (! holds (n >= 0 && order >= 0) || n == 0)
        return;
    if (order == 0)
    {
        for (int i = 0; i < n; ++i)
            x[i] = float (h[0] * T (x[i]));
        return;
    }
    // The new state is built aside: the newest inputs first, then what is left of the old state.
    const std::unique_ptr<float[]> next (new float[size_t (order)]);
    const int fromBlock = std::min (order, n);
    for (int k = 0; k < fromBlock; ++k)
        next[size_t (k)] = x[n - 1 - k];
    for (int k = fromBlock; k < order; ++k)
        next[size_t (k)] = state[k - n];

    // From the end of the block towards its start, so every output still reads intact inputs.
    for (int i = n - 1; i >= 0; --i)
        x[i] = firOutput (x, i, h, order, state);
    std::copy (next.get(), next.get() + order, state);
}

/** Median of five by a fixed network of min and max operations (no branches). */
inline float medianOfFive (float a, float b, float c, float d, float e) noexcept
{
    // Order the pairs (a, b) and (d, e), drop the smaller of the two minima and the larger of the
    // two maxima: the median of five is then the median of the remaining three.
    const float lo1 = std::min (a, b), hi1 = std::max (a, b);
    const float lo2 = std::min (d, e), hi2 = std::max (d, e);
    const float lo = std::max (lo1, lo2);
    const float hi = std::min (hi1, hi2);
    return std::max (std::min (lo, hi), std::min (std::max (lo, hi), c));
}
} // namespace

//==============================================================================
void BlockOps::delay (float* y, const float* x, int n, float* buf, int& pos, int len)
{
    if (! holds (n >= 0 && len >= 0))
        return;
    if (len == 0)
    {
        std::copy (x, x + n, y);
        return;
    }
    // buf is a ring of the last len inputs: its oldest value at h, which is where the next goes.
    const int h = std::clamp (pos, 0, len - 1);
    if (n > len)
    {
        std::copy (buf + h, buf + len, y);
        std::copy (buf, buf + h, y + (len - h));
        std::copy (x, x + (n - len), y + len);
        std::copy (x + (n - len), x + (n - h), buf + h);
        std::copy (x + (n - h), x + n, buf);
        pos = h;
    }
    else if (h + n > len)
    {
        const int first = len - h;
        const int wrapped = n - first;
        std::copy (buf + h, buf + len, y);
        std::copy (x, x + first, buf + h);
        std::copy (buf, buf + wrapped, y + first);
        std::copy (x + first, x + n, buf);
        pos = wrapped;
    }
    else
    {
        std::copy (buf + h, buf + h + n, y);
        std::copy (x, x + n, buf + h);
        pos = h + n == len ? 0 : h + n;
    }
}

void BlockOps::fir (float* x, int n, const float* h, int order, float* state)
{
    firImpl (x, n, h, order, state);
}

void BlockOps::fir (float* x, int n, const double* h, int order, float* state)
{
    firImpl (x, n, h, order, state);
}

void BlockOps::iir (float* x, int n, const double* a, int order, double* state)
{
    if (! holds (n >= 0 && order >= 1))
        return;
    // The single-precision value nearest 1e-15, widened: outputs below it are flushed to 0 so a
    // decaying response ends instead of running into subnormal numbers.
    constexpr double flushBelow = 1.0000000036274937e-15;
    for (int i = 0; i < n; ++i)
    {
        double f = x[i];
        for (int k = order; k >= 1; --k)
        {
            f -= a[k] * state[k - 1];
            if (k >= 2)
                state[k - 1] = state[k - 2];
        }
        const double y = std::fabs (f) < flushBelow ? 0.0 : f;
        state[0] = y;
        x[i] = float (y);
    }
}

void BlockOps::iir1 (float* x, int n, const float* a, const float* b, float* state)
{
    const Offsets offsets (drawOffsetBase (iir1Generator));
    if (! holds (n >= 0) || n == 0)
        return;

    // Direct form II, w = u - a1 s and y = b0 w + b1 s, rewritten as y = b0 u + b1' s with
    // b1' = b1 - a1 b0 so that the output does not wait for w.
    const float a1 = a[1], b0 = b[0];
    const float b1 = b[1] - a1 * b0;
    const float offset[3] = { offsets.d0, offsets.d1, offsets.d2 };
    float s = *state;
    const int head = n % 4;
    for (int k = 0; k < head; ++k)
    {
        const float u = x[k];
        x[k] = b0 * u + b1 * s;
        s = s * -a1 + u + offset[k];
    }
    // Groups of four with two alternating state variables.
    for (int i = head; i < n; i += 4)
    {
        const float u0 = x[i], u1 = x[i + 1], u2 = x[i + 2], u3 = x[i + 3];
        float w = u0 - a1 * s;
        x[i] = b0 * u0 + b1 * s + offsets.d2;
        s = u1 - a1 * w + offsets.d0;
        x[i + 1] = b0 * u1 + b1 * w + offsets.d1;
        w = u2 - a1 * s;
        x[i + 2] = b0 * u2 + b1 * s + offsets.d2;
        s = u3 - a1 * w + offsets.d0;
        x[i + 3] = b0 * u3 + b1 * w + offsets.d1;
    }
    *state = s;
}

void BlockOps::viir1 (float* x, int n, const float* aStart, const float* aEnd, const float* bStart,
                      const float* bEnd, float* state)
{
    const float r = drawOffsetBase (viir1Generator);
    if (! holds (n >= 0) || n == 0)
        return;
    const Offsets offsets (r);
    const float offset[2] = { offsets.d0, offsets.d1 };
    const float e = (r - 2.761f) * 8e-17f;

    const float g = 1.0f / float (std::max (1, n - 1));
    const float a1Step = (aEnd[1] - aStart[1]) * g;
    const float b0Step = (bEnd[0] - bStart[0]) * g;
    const float b1Step = (bEnd[1] - bStart[1]) * g;
    float a1 = aStart[1], b0 = bStart[0], b1 = bStart[1];
    float s = *state;
    for (int i = 0; i < n; ++i)
    {
        const float w = (x[i] + offset[i % 2]) - a1 * s;
        x[i] = b0 * w + b1 * s + e;
        s = w;
        a1 += a1Step;
        b0 += b0Step;
        b1 += b1Step;
    }
    *state = s;
}

void BlockOps::biquad (float* x, int n, const double* a, const double* b, double* state)
{
    const Offsets offsets (drawOffsetBase (biquadGenerator));
    if (! holds (n >= 0) || n == 0)
        return;

    // Transposed direct form II with b1' = b1 - a1 b0 and b2' = b2 - a2 b0, so both state updates
    // read the old state instead of the output. The offsets are scaled by the smaller of the
    // denominator's magnitudes at z = 1 and z = -1, which keeps their effect on the output tiny.
    const double a1 = a[1], a2 = a[2], b0 = b[0];
    const double b1 = b[1] - a1 * b0;
    const double b2 = b[2] - a2 * b0;
    const double g = std::min (std::fabs (1.0 + a1 + a2), std::fabs (1.0 - a1 + a2));
    const double q[2] = { g * double (offsets.d0), g * double (offsets.d1) };
    double s0 = state[0], s1 = state[1];
    for (int i = 0; i < n; ++i)
    {
        const double u = x[i];
        const double y = b0 * u + s0;
        const double next0 = b1 * u + s1 - a1 * s0;
        s1 = b2 * u - a2 * s0 + q[i % 2];
        s0 = next0;
        x[i] = float (y);
    }
    state[0] = s0;
    state[1] = s1;
}

//==============================================================================
void BlockOps::med3 (float* x, int n, float* state)
{
    if (! holds (n >= 0) || n == 0)
        return;
    const float newer = n >= 2 ? x[n - 2] : state[1];
    const float newest = x[n - 1];
    // Backwards, so each median reads inputs that are still intact.
    for (int i = n - 1; i >= 0; --i)
    {
        const float p = i >= 2 ? x[i - 2] : state[i];
        const float q = i >= 1 ? x[i - 1] : state[1];
        const float r = x[i];
        if ((p - q) * (r - p) >= 0.0f)
            x[i] = p;
        else if ((q - r) * (r - p) < 0.0f)
            x[i] = q;
    }
    state[0] = newer;
    state[1] = newest;
}

void BlockOps::med5 (float* x, int n, float* state)
{
    if (! holds (n >= 0))
        return;
    float s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    for (int i = 0; i < n; ++i)
    {
        const float u = x[i];
        x[i] = medianOfFive (s0, s1, s2, s3, u);
        s0 = s1;
        s1 = s2;
        s2 = s3;
        s3 = u;
    }
    state[0] = s0;
    state[1] = s1;
    state[2] = s2;
    state[3] = s3;
}
} // namespace sigdsp
