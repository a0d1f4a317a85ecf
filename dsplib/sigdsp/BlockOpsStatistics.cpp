#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/BlockedSum.h"
#include "dsplib/sigdsp/NormalQuantile.h"
#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Descriptive statistics: location, spread, association, histogram and outlier scores. Sums of many
// terms are accumulated in double from single-precision terms; the means and the final divisions
// stay in single precision, so the results are those of the float data and not of a wider model.
namespace sigdsp
{
namespace
{
using contract::holds;
using detail::blockedSum;

constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double smallestNormal = 1.1754943508222875e-38;

/** Value of rank h (0-based, ascending) of a scratch copy, which is left partitioned around it. */
float selectRank (std::vector<float>& scratch, int h)
{
    std::nth_element (scratch.begin(), scratch.begin() + h, scratch.end());
    return scratch[size_t (h)];
}

/** Median of a scratch array (reordered): the larger middle value for even n is found by a scan of
    the lower side after one selection. */
float medianOf (std::vector<float>& scratch)
{
    const int n = int (scratch.size());
    const int h = n / 2;
    const float upper = selectRank (scratch, h);
    if (n % 2 == 1)
        return upper;
    const float lower = *std::max_element (scratch.begin(), scratch.begin() + h);
    return (upper + lower) * 0.5f;
}

/** Weighted sums and the squares of var: groups of four terms in float, the group sums in double. */
constexpr int groupOfFour = 4;
} // namespace

//==============================================================================
float BlockOps::mean (const float* x, int n)
{
    return sum (x, n) / float (n);
}

float BlockOps::var (const float* x, int n)
{
    if (n < 2)
        return 0.0f;
    const float m = mean (x, n);
    const double total = blockedSum<groupOfFour> (n, [x, m] (long long i) {
        const float deviation = x[i] - m;
        return deviation * deviation;
    });
    return float (total) / float (n - 1);
}

float BlockOps::pdmean (const float* w, const float* x, int n)
{
    const double weights = blockedSum<groupOfFour> (n, [w] (long long i) { return w[i]; });
    const double weighted = blockedSum<groupOfFour> (n, [w, x] (long long i) { return w[i] * x[i]; });
    // Weights that sum to zero, to a subnormal value or below leave nothing to divide by.
    if (weights >= smallestNormal)
        return float (weighted / weights);
    return mean (x, n);
}

float BlockOps::pdvar (const float* w, const float* x, int n)
{
    const float mu = pdmean (w, x, n);
    const double v1 = blockedSum<groupOfFour> (n, [w] (long long i) { return w[i]; });
    const double v2 = blockedSum<groupOfFour> (n, [w] (long long i) { return w[i] * w[i]; });
    const double s = blockedSum<groupOfFour> (n, [w, x, mu] (long long i) {
        const float deviation = x[i] - mu;
        return w[i] * (deviation * deviation);
    });
    if (v1 * v1 > v2)
        return float (s * v1 / (v1 * v1 - v2));
    return var (x, n);
}

float BlockOps::aad (const float* x, int n, float r)
{
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total += std::fabs (x[i] - r);
    return float (total) / float (n);
}

float BlockOps::median (const float* x, int n)
{
    if (! holds (n >= 1))
        return quietNaN;
    std::vector<float> scratch (x, x + n);
    return medianOf (scratch);
}

float BlockOps::mad (const float* x, int n)
{
    if (! holds (n >= 1))
        return quietNaN;
    std::vector<float> scratch (x, x + n);
    const float centre = medianOf (scratch);
    for (int i = 0; i < n; ++i)
        scratch[size_t (i)] = std::fabs (x[i] - centre);
    return medianOf (scratch);
}

float BlockOps::quantile (const float* x, float p, int n)
{
    if (! holds (n >= 1) || std::isnan (p))
        return quietNaN;

    const double t = double (n) * double (p) - 0.5;
    if (t <= 0.0)
        return *std::min_element (x, x + n);
    if (t >= double (n - 1))
        return *std::max_element (x, x + n);

    const int j = int (t);
    std::vector<float> scratch (x, x + n);
    const float r = selectRank (scratch, j);
    const float u = *std::min_element (scratch.begin() + j + 1, scratch.end());
    return r + (u - r) * float (t - double (j));
}

float BlockOps::gmean (const float* x, int n)
{
    // Two interleaved running products keep the dependency chain short; a logarithm is taken only
    // when a product leaves the range where the next factor cannot overflow or underflow it.
    constexpr double tooSmall = 2.2250738585072014e-308;
    constexpr double moveLow = 1.8928853907503372e-270, moveHigh = 5.282940343299123e269;
    constexpr double joinLow = 1.4916696379081875e-154, joinHigh = 1.3407794522134665e154;

    double p1 = 1.0, p2 = 1.0, logs = 0.0;
    auto fold = [&logs, moveLow, moveHigh] (double& product) {
        if (product < moveLow || product > moveHigh)
        {
            logs += std::log (product);
            product = 1.0;
        }
    };

    int i = 0;
    for (; i < n - 1; i += 2)
    {
        p1 *= double (x[i]);
        if (p1 < tooSmall)
            return 0.0f;
        p2 *= double (x[i + 1]);
        if (p2 < tooSmall)
            return 0.0f;
        fold (p1);
        fold (p2);
    }
    if (i < n)
    {
        p1 *= double (x[i]);
        if (p1 < tooSmall)
            return 0.0f;
    }

    if (p1 < joinLow || p1 > joinHigh || p2 < joinLow || p2 > joinHigh)
        logs += std::log (p1) + std::log (p2);
    else
        logs += std::log (p1 * p2);
    return std::exp (float (logs) / float (n));
}

float BlockOps::hmean (const float* x, int n)
{
    double total = 0.0;
    for (int i = 0; i < n; ++i)
    {
        if (! (x[i] >= FLT_MIN))
            return 0.0f;
        total += double (1.0f / x[i]);
    }
    return float (double (n) / total);
}

float BlockOps::cov (const float* x, const float* y, int n)
{
    const float mx = mean (x, n);
    const float my = mean (y, n);
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total += double ((y[i] - my) * (x[i] - mx));
    return float (total) / float (n);
}

float BlockOps::cpears (const float* x, const float* y, int n)
{
    if (n < 1)
        return 0.0f;
    const float mx = mean (x, n);
    const float my = mean (y, n);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float dx = x[i] - mx;
        const float dy = y[i] - my;
        sxx += double (dx * dx);
        syy += double (dy * dy);
        sxy += double (dx * dy);
    }
    const double d = std::sqrt (syy * sxx);
    return d >= smallestNormal ? float (sxy / d) : 0.0f;
}

float BlockOps::cspear (const float* x, const float* y, int n)
{
    if (n < 2)
        return 0.0f;

    std::vector<float> values (x, x + n);
    std::vector<int> order (static_cast<size_t> (n));
    for (int k = 0; k < n; ++k)
        order[size_t (k)] = k;
    qs (values.data(), order.data(), n - 1, 0);

    // y in the descending order of x; sorting it leaves, for each y-rank, the x-rank of its pair.
    for (int k = 0; k < n; ++k)
        values[size_t (k)] = y[order[size_t (k)]];
    for (int k = 0; k < n; ++k)
        order[size_t (k)] = k;
    qs (values.data(), order.data(), n - 1, 0);

    double d = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const float difference = float (order[size_t (k)] - k);
        d += double (difference * difference);
    }
    const float count = float (n);
    return 1.0f - 6.0f * float (d) / ((count * count - 1.0f) * count);
}

float BlockOps::ckend (const float* x, const float* y, int n)
{
    if (n < 2)
        return 0.0f;
    double s = 0.0;
    for (int i = 0; i < n - 1; ++i)
    {
        int concordant = 0;
        for (int j = i + 1; j < n; ++j)
        {
            // A pair tied in one variable gives a signed zero and counts by that sign.
            const float product = (y[j] - y[i]) * (x[j] - x[i]);
            concordant += std::signbit (product) ? -1 : 1;
        }
        s += double (concordant);
    }
    const float count = float (n);
    return 2.0f * float (s) / (count * count - count);
}

int BlockOps::histogram (const float* x, int* bins, int n, int nbins, float lo, float hi)
{
    if (! holds (nbins >= 1))
        return n;
    const float g = float (nbins) / (hi - lo);
    const float top = float (nbins);
    int outside = 0;
    for (int i = 0; i < n; ++i)
    {
        const float v = (x[i] - lo) * g;
        if (v >= 0.0f && v < top)
            ++bins[std::min (int (v), nbins - 1)];
        else if (v == top)
            ++bins[nbins - 1];
        else
            ++outside;
    }
    return outside;
}

void BlockOps::qqpairs (float* x, float* y, int n, bool normal)
{
    if (n < 1)
        return;
    std::sort (y, y + n);
    if (! normal)
    {
        std::sort (x, x + n);
        return;
    }
    // Normal quantiles at the plotting positions (i + 5/8)/(n + 1/4), which are symmetric about
    // 1/2: the lower half is computed and the upper half mirrored, so no position near 1 is ever
    // rounded (1 - q, the upper tail, is the lower position of the mirrored index exactly). The
    // positions stay in double: rounded to float, an upper-tail position near 1 loses most of its
    // tail probability and the quantile its fifth digit.
    const double denominator = double (n) + 0.25;
    for (int i = 0; i < n - 1 - i; ++i)
    {
        const float lower = float (detail::normalQuantile ((double (i) + 0.625) / denominator));
        x[i] = lower;
        x[n - 1 - i] = -lower;
    }
    if (n % 2 == 1)
        x[n / 2] = 0.0f; // the middle position is 1/2 exactly
}

int BlockOps::outliers (float* s, const float* x, int n, float k)
{
    if (! holds (n >= 1))
        return 0;
    const float centre = median (x, n);
    for (int i = 0; i < n; ++i)
        s[i] = std::fabs (x[i] - centre);

    const float d = median (s, n) * (k * 5.18f);
    if (! (d > FLT_MIN))
    {
        set (s, -1.0f, n);
        return 0;
    }
    const float scale = 1.0f / d;
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        s[i] = s[i] * scale - 1.0f;
        count += s[i] > 0.0f ? 1 : 0;
    }
    return count;
}
} // namespace sigdsp
