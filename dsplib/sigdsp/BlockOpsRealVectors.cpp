/*
 * The element-wise functions overwrite their first array, and a count of zero or less leaves it
 * untouched. Reductions based on squares share sumOfSquares, so energy, norm, power, rms and
 * normalize agree on the same rounded total. The running operations, diff and integrate, treat the
 * n samples as evenly spaced over an interval of length 1, and they save inputs in locals before
 * overwriting them. Their results therefore scale with n - 1 as well as with the data.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/BlockedSum.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

// Element-wise arithmetic, reductions, searches and running operations on float arrays. The loops
// are kept plain so that the compiler vectorises them (with a runtime overlap check where two
// arrays are involved, falling back to the ascending scalar loop).
namespace sigdsp
{
namespace
{
using detail::blockedSum;

constexpr int sumBlock = 16;    // sum, dotp
constexpr int energyBlock = 8;  // energy, norm, power, rms, normalize

float sumOfSquares (const float* d, int n) noexcept
{
    return float (blockedSum<energyBlock> (n, [d] (long long i) { return d[i] * d[i]; }));
}

/** Polynomial of the fast logarithm, approximating ln(1 + m) on [0, 1) to within 3.4e-7. */
constexpr float logPoly[7] = { 0.99997485f, -0.49936563f, 0.32761523f, -0.22414733f,
                               0.13215718f, -0.053340998f, 0.010253873f };
constexpr float ln2 = 0.6931472f;
} // namespace

//==============================================================================
void BlockOps::abs (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::fabs (d[i]);
}

// Copies the sign bit, so the result is never 0: +0 becomes 1 and -0 becomes -1.
void BlockOps::sgn (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::copysign (1.0f, d[i]);
}

void BlockOps::finv (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = 1.0f / d[i];
}

void BlockOps::fsqrt (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sqrt (d[i]);
}

void BlockOps::fsin (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sin (d[i]);
}

void BlockOps::fcos (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::cos (d[i]);
}

void BlockOps::fexp (float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::exp (d[i]);
}

// Splits |x| into 2^e * (1 + m) and returns e * ln2 + ln(1 + m). For -8 the exponent field is 130,
// so e = 3, m = 0 and the result is about 2.079. Zero has field 0 and gives about -88.03 instead
// of minus infinity.
void BlockOps::logabs (float* d, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, d + i, sizeof bits);
        // The sign bit is ignored, which takes the magnitude.
        const float e = float (int ((bits >> 23) & 255u) - 127);
        // Scales the 23 fraction bits by 2^-23, which puts m in [0, 1).
        const float m = float (bits & 0x7fffffu) * (1.0f / 8388608.0f);
        float poly = logPoly[6];
        // Horner evaluation from the highest coefficient down. The polynomial has one factor of m
        // taken out, so the final product vanishes at m = 0 and powers of two give just e * ln2.
        for (int k = 5; k >= 0; --k)
            poly = logPoly[k] + m * poly;
        d[i] = e * ln2 + m * poly;
    }
}

// Stops at half the length, since going further would undo the swaps; for odd n the middle element
// stays put.
void BlockOps::reverse (float* d, int n)
{
    for (int i = 0; i < n / 2; ++i)
        std::swap (d[i], d[n - 1 - i]);
}

void BlockOps::set (float* d, float s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = s;
}

void BlockOps::mul (float* d, float s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] *= s;
}

void BlockOps::add (float* d, float s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] += s;
}

void BlockOps::sub (float* d, float s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] -= s;
}

// The upper bound comes before the lower one in the arguments. It is applied first, so if lo
// exceeds hi every element becomes lo. A NaN fails the first comparison and is replaced by hi.
void BlockOps::limit (float* d, int n, float hi, float lo)
{
    for (int i = 0; i < n; ++i)
    {
        const float m = d[i] < hi ? d[i] : hi;
        d[i] = m > lo ? m : lo;
    }
}

// Values with magnitude up to and including thr become val carrying their sign; both zeros count
// as positive. With thr = 0.1 and val = 1, -0.05 becomes -1 and 0.2 is kept.
void BlockOps::prune (float* d, float thr, float val, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::fabs (d[i]) <= thr)
            d[i] = d[i] >= 0.0f ? val : -val;
}

// Scales d to unit Euclidean length and returns the factor applied: {3, 4} has length 5, so the
// factor is 0.2.
float BlockOps::normalize (float* d, int n)
{
    const float length = std::sqrt (sumOfSquares (d, n));
    // The negated test also catches a NaN length. Below FLT_MIN the reciprocal could overflow, so
    // d stays unchanged and the returned factor is 1.
    if (! (length >= FLT_MIN))
        return 1.0f;
    const float factor = 1.0f / length;
    mul (d, factor, n);
    return factor;
}

//==============================================================================
void BlockOps::mul (float* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] *= r[i];
}

void BlockOps::add (float* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] += r[i];
}

void BlockOps::sub (float* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] -= r[i];
}

void BlockOps::mac (float* d, const float* r, float s, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float product = r[i] * s;
        d[i] += product;
    }
}

// When the comparison fails r is taken, so a NaN in d is replaced by r while a NaN in r passes
// through; min behaves the same way.
void BlockOps::max (float* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = d[i] > r[i] ? d[i] : r[i];
}

void BlockOps::min (float* d, const float* r, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = d[i] < r[i] ? d[i] : r[i];
}

void BlockOps::copy (float* d, const float* r, int n)
{
    // memmove allows the two ranges to overlap. The guard keeps a negative n from turning into a
    // huge byte count.
    if (n > 0)
        std::memmove (d, r, size_t (n) * sizeof (float));
}

void BlockOps::swap (float* d, float* r, int n)
{
    for (int i = 0; i < n; ++i)
        std::swap (d[i], r[i]);
}

//==============================================================================
float BlockOps::sum (const float* d, int n)
{
    return float (blockedSum<sumBlock> (n, [d] (long long i) { return d[i]; }));
}

float BlockOps::energy (const float* d, int n)
{
    return sumOfSquares (d, n);
}

float BlockOps::norm (const float* d, int n)
{
    return std::sqrt (sumOfSquares (d, n));
}

float BlockOps::power (const float* d, int n)
{
    if (n < 1)
        return std::numeric_limits<float>::quiet_NaN();
    return sumOfSquares (d, n) / float (n);
}

// An empty array yields NaN, because the square root passes on the NaN from power.
float BlockOps::rms (const float* d, int n)
{
    return std::sqrt (power (d, n));
}

float BlockOps::dotp (const float* d, const float* r, int n)
{
    return float (blockedSum<sumBlock> (n, [d, r] (long long i) { return d[i] * r[i]; }));
}

// Squared Euclidean distance; no root is taken. It sums in one float accumulator rather than
// through blockedSum.
float BlockOps::sdist (const float* d, const float* r, int n)
{
    float total = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float difference = d[i] - r[i];
        total += difference * difference;
    }
    return total;
}

// The strict comparison returns the first of equal maxima. The result is 0 for n <= 1, so an empty
// array cannot be told apart by the index. A NaN in d[0] stays selected, since comparisons with it
// are false.
int BlockOps::maxi (const float* d, int n)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (d[i] > d[best])
            best = i;
    return best;
}

int BlockOps::mini (const float* d, int n)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (d[i] < d[best])
            best = i;
    return best;
}

int BlockOps::farthesti (const float* d, float v, int n)
{
    if (n < 2)
        return 0;
    int best = 0;
    float bestDistance = std::fabs (d[0] - v);
    for (int i = 1; i < n; ++i)
    {
        const float distance = std::fabs (d[i] - v);
        if (distance > bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Ties go to the lowest index: for v = 2, {1, 3} returns 0.
int BlockOps::nearesti (const float* d, float v, int n)
{
    if (n < 2)
        return 0;
    int best = 0;
    float bestDistance = std::fabs (d[0] - v);
    for (int i = 1; i < n; ++i)
    {
        const float distance = std::fabs (d[i] - v);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

//==============================================================================
void BlockOps::cumsum (float* d, int n)
{
    // The total stays in double, so rounding each output to float does not feed into the next one.
    double total = 0.0;
    for (int i = 0; i < n; ++i)
    {
        total += d[i];
        d[i] = float (total);
    }
}

// Replaces the samples by their derivative, using five points inside and three points next to and
// at the ends.
void BlockOps::diff (float* d, int n)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = 0.0f;
        return;
    }
    // Two samples are one interval of length 1, so the plain difference is the slope at both.
    if (n == 2)
    {
        const float slope = d[1] - d[0];
        d[0] = slope;
        d[1] = slope;
        return;
    }

    // Spacing 1/(n - 1): differences are multiplied by (n - 1)/2. The input values are kept in
    // locals where the array has already been overwritten.
    const float l = float (n - 1) * 0.5f;
    const float x0 = d[0], x1 = d[1], x2 = d[2];
    const float last = d[n - 1], beforeLast = d[n - 2], thirdLast = d[n - 3];

    // Weights of the fourth-order central difference. For the ramp 0, 1, 2, 3, 4, l = 2 and the
    // middle element gives 2 * 16/6 - 4 * 2/6 = 4, the slope over unit length.
    const float inner = 8.0f * l / 6.0f;
    const float outer = -l / 6.0f;
    // Entries behind i already hold derivatives, so their inputs are carried here; those ahead of
    // i are still unmodified.
    float previous2 = x0, previous1 = x1; // x[i - 2], x[i - 1]
    for (int i = 2; i <= n - 3; ++i)
    {
        const float current = d[i];
        d[i] = (d[i + 1] - previous1) * inner + (d[i + 2] - previous2) * outer;
        previous2 = previous1;
        previous1 = current;
    }

    // One-sided three-point formula, as no sample precedes x0; the last element uses its mirror
    // image.
    d[0] = (-3.0f * x0 + (4.0f * x1 - x2)) * l;
    d[1] = (x2 - x0) * l;
    // For n = 3 this would be entry 1, which is already written.
    if (n >= 4)
        d[n - 2] = (last - thirdLast) * l;
    d[n - 1] = (3.0f * last + -4.0f * beforeLast + thirdLast) * l;
}

// Replaces the samples by their running integral, starting at 0. before and after are used only
// when cubic is set.
void BlockOps::integrate (float* d, int n, bool cubic, float before, float after)
{
    if (n < 1)
        return;
    if (n == 1)
    {
        d[0] = 0.0f;
        return;
    }

    double total = 0.0;
    if (! cubic)
    {
        // Half the spacing, for the trapezoidal rule: with n = 5 and all samples 1, each step adds
        // 2 * 0.125 = 0.25 and the last entry is 1.
        const float factor = 0.5f / float (n - 1);
        float previous = d[0];
        d[0] = 0.0f;
        for (int i = 1; i < n; ++i)
        {
            const float current = d[i];
            total += (previous + current) * factor;
            d[i] = float (total);
            previous = current;
        }
        return;
    }

    // Four-point rule: (x[i-1] + x[i]) 13u - (x[i-2] + x[i+1]) u per interval, u = 1/(24 (n - 1)),
    // with x[-1] = before and x[n] = after supplied by the caller.
    const float u = 1.0f / (float (n - 1) * 24.0f);
    const float u13 = 13.0f * u;
    float previous2 = before, previous1 = d[0];
    d[0] = 0.0f;
    for (int i = 1; i < n; ++i)
    {
        const float current = d[i];
        // Read before d[i] is stored and still an input value; the last interval has no later
        // sample and takes after.
        const float next = i + 1 < n ? d[i + 1] : after;
        // The weights total 24u, one sample spacing, so a constant input integrates exactly up to
        // rounding.
        total += (previous1 + current) * u13 + (previous2 + next) * -u;
        d[i] = float (total);
        previous2 = previous1;
        previous1 = current;
    }
}
} // namespace sigdsp
