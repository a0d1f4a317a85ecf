#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/NormalQuantile.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

// Hypothesis tests and the normal distribution. Every tail reduces to one regularised incomplete
// beta or gamma value (or the complementary error function), evaluated in double inside SpecialMath
// and rounded; the statistics themselves are formed in single precision from the summary values.
namespace sigdsp
{
namespace
{
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();

/** Beyond |t| = tailLimit * nu the t tail lies below float resolution (10 / sqrt(FLT_EPSILON)). */
constexpr float tailLimit = 28963.09375f;
constexpr float halfSqrt2 = 0.70710677f;

/** Twice the smaller tail, folded back below 1. */
float twoSided (float tail)
{
    const float p = 2.0f * tail;
    return p > 1.0f ? 2.0f - p : p;
}

/** Absolute deviations of a copy of x from its median or its mean. */
std::vector<float> absoluteDeviations (const float* x, int n, bool byMedian)
{
    const float centre = byMedian ? BlockOps::median (x, n) : BlockOps::sum (x, n) / float (n);
    std::vector<float> deviations (x, x + n);
    for (auto& v : deviations)
        v = std::fabs (v - centre);
    return deviations;
}
} // namespace

//==============================================================================
cpx BlockOps::ttest (float ref, int size1, float mean1, float variance1, bool onesided, int size2, float mean2,
                     float variance2, float* t)
{
    const float n1 = float (std::max (size1, 2));
    const float v1 = std::max (variance1, FLT_MIN);

    float d, statistic, nu;
    if (size2 <= 0)
    {
        d = (mean1 - ref) / std::sqrt (v1);
        statistic = std::sqrt (n1) * d;
        nu = n1 - 1.0f;
    }
    else
    {
        const float n2 = float (std::max (size2, 2));
        const float v2 = std::max (variance2, FLT_MIN);
        d = (mean1 - mean2 - ref) * std::sqrt ((n1 + n2 - 2.0f) / ((n1 - 1.0f) * v1 + (n2 - 1.0f) * v2));
        statistic = std::sqrt (n1 * n2 / (n1 + n2)) * d;
        nu = n1 + n2 - 2.0f;
    }
    if (t != nullptr)
        *t = statistic;
    nu = std::min (nu, 1.0e6f);

    float p;
    if (std::fabs (statistic) >= tailLimit * nu)
        p = onesided ? (statistic > 0.0f ? 0.0f : 1.0f) : 0.0f;
    else
    {
        const float w = std::sqrt (statistic * statistic + nu);
        p = onesided ? SpecialMath::rbeta (0.5f - 0.5f * statistic / w, nu * 0.5f, nu * 0.5f)
                     : 2.0f * SpecialMath::rbeta (0.5f - 0.5f * std::fabs (statistic) / w, nu * 0.5f, nu * 0.5f);
    }
    return { p, d };
}

float BlockOps::ftest (float variance1, int size1, float variance2, int size2, bool onesided)
{
    const float nu1 = float (std::max (size1, 2) - 1);

    if (size2 > 0)
    {
        const float nu2 = float (std::max (size2, 2) - 1);
        if (variance1 < FLT_MIN && variance2 < FLT_MIN)
            return onesided ? 0.5f : 1.0f;
        const float total = variance1 * nu1 + variance2 * nu2;
        const float upper = SpecialMath::rbeta (variance2 * nu2 / total, nu2 * 0.5f, nu1 * 0.5f);
        if (onesided)
            return upper;
        return twoSided (variance1 > variance2 ? upper
                                               : SpecialMath::rbeta (variance1 * nu1 / total, nu1 * 0.5f, nu2 * 0.5f));
    }

    // One sample against the hypothesised variance2: a chi-square test of nu1 degrees of freedom.
    if (variance2 < FLT_MIN)
    {
        if (variance1 < FLT_MIN)
            return onesided ? 0.5f : 1.0f;
        return 0.0f;
    }
    const float x = nu1 * 0.5f * variance1 / variance2;
    const float lower = SpecialMath::rgamma (nu1 * 0.5f, x);
    return onesided ? 1.0f - lower : twoSided (lower);
}

cpx BlockOps::levtest (const float* x, int size1, const float* y, int size2, bool onesided, bool bymedian)
{
    if (size1 < 1 || size2 < 1)
        return { quietNaN, quietNaN };

    const auto dx = absoluteDeviations (x, size1, bymedian);
    const auto dy = absoluteDeviations (y, size2, bymedian);
    return ttest (0.0f, size1, sum (dx.data(), size1) / float (size1), var (dx.data(), size1), onesided, size2,
                  sum (dy.data(), size2) / float (size2), var (dy.data(), size2), nullptr);
}

cpx BlockOps::chi2test (const float* o, float* e, int n, int k, bool yates)
{
    const float observed = sum (o, n);
    const float expected = sum (e, n);
    const float scale = observed / expected;
    float chi2 = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        e[i] *= scale;
        float difference = e[i] - o[i];
        if (yates)
            difference = std::fabs (difference) - 0.5f;
        chi2 += difference * difference / e[i];
    }
    const float nu = float (std::max (n - k, 1));
    return { 1.0f - SpecialMath::rgamma (nu * 0.5f, chi2 * 0.5f), chi2 };
}

float BlockOps::binomtest (float p, int k, int n, bool onesided)
{
    if (k > n)
        return 0.0f;
    if (onesided)
        return k <= 0 ? 1.0f : SpecialMath::rbeta (p, float (k), float (n - k + 1));

    float tail;
    if (float (k) > float (n) * p)
        tail = SpecialMath::rbeta (p, float (k), float (n - k + 1));
    else if (k == n)
        return 1.0f;
    else
        tail = SpecialMath::rbeta (1.0f - p, float (n - k), float (k + 1));
    return std::min (2.0f * tail, 1.0f);
}

float BlockOps::grubbs (const float* x, int n, int* idx, const float* ms)
{
    const float mu = ms != nullptr ? ms[0] : sum (x, n) / float (n);
    const float s2 = ms != nullptr ? ms[1] : var (x, n);

    int extreme = 0;
    float largest = -1.0f;
    for (int i = 0; i < n; ++i)
    {
        const float distance = std::fabs (x[i] - mu);
        if (distance > largest)
        {
            largest = distance;
            extreme = i;
        }
    }
    if (idx != nullptr)
        *idx = extreme;
    if (n < 3)
        return 0.0f;

    const float count = float (n);
    const float delta = x[extreme] - mu;
    const float numerator = (count - 2.0f) * count * delta * delta;
    const float denominator = s2 * (count - 1.0f) * (count - 1.0f) - count * delta * delta;
    // No deviation at all (every value equal) shows no outlier. A denominator at or below zero
    // means the extreme value carries all the variance (every other value equal): Grubbs'
    // statistic is at its largest possible value, so the tail is empty.
    if (numerator == 0.0f)
        return 1.0f;
    if (! (denominator > 0.0f))
        return 0.0f;

    const float t = std::sqrt (numerator / denominator);
    const float nu = std::min (count - 2.0f, 1.0e6f);
    return 2.0f * count * SpecialMath::rbeta (0.5f - 0.5f * t / std::sqrt (t * t + nu), nu * 0.5f, nu * 0.5f);
}

float BlockOps::cdfn (float x, float mu, float sigma)
{
    if (sigma > 0.0f)
        return 0.5f * SpecialMath::erfcf ((mu - x) * halfSqrt2 / sigma);
    if (x > mu)
        return 1.0f;
    return x < mu ? 0.0f : 0.5f;
}

float BlockOps::cdfcn (float x, float mu, float sigma)
{
    if (sigma > 0.0f)
        return 0.5f * SpecialMath::erfcf ((x - mu) * halfSqrt2 / sigma);
    if (x > mu)
        return 0.0f;
    return x < mu ? 1.0f : 0.5f;
}

cpx BlockOps::civn (float mu, float sigma, float conf)
{
    // The upper tail (1 - conf)/2 is exact in double, where (conf + 1)/2 rounded to float would
    // lose most of a small tail (conf = 0.9999999 leaves 6e-8 beside 1).
    const double tail = (1.0 - double (conf)) * 0.5;
    float z;
    if (tail <= 0.0)
        z = FLT_MAX;
    else if (tail >= 1.0)
        z = -FLT_MAX;
    else
        z = float (-detail::normalQuantile (tail)); // also NaN
    return { mu - z * sigma, mu + z * sigma };
}
} // namespace sigdsp
