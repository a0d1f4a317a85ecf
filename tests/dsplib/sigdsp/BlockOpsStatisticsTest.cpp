/*
 * Checks the statistics routines of BlockOps: location, spread, correlation, histograms, quantile
 * pairs and outlier scores. Small inputs with hand-computed answers fix the conventions, such as
 * the divisor, the treatment of ties and the value returned for degenerate data. Random inputs are
 * then compared with long double references built directly from the definitions. Two helpers, an
 * accurate mean and a sorting quantile, supply part of those references.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace BlockOpsStatisticsTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;

namespace
{
using Values = std::vector<float>;

// Needs at least one value, since the total is divided by the size.
long double exactMean (const Values& x)
{
    long double total = 0;
    for (float v : x)
        total += v;
    return total / (long double) x.size();
}

/** Quantile by sorting: linear between order statistics placed at (k - 1/2)/n. */
long double sortedQuantile (Values x, long double p)
{
    // The vector was passed by value, so sorting it leaves the caller's data in its order.
    std::sort (x.begin(), x.end());
    // Zero-based position among the sorted values. For n = 4, p = 0.25 gives t = 0.5, halfway
    // between the first two, so { 1, 2, 3, 4 } yields 1.5.
    const long double t = (long double) x.size() * p - 0.5L;
    if (t <= 0)
        return x.front();
    // Besides clamping to the largest value, this keeps x[j + 1] below inside the vector.
    if (t >= (long double) (x.size() - 1))
        return x.back();
    const auto j = std::size_t (t);
    return x[j] + (x[j + 1] - x[j]) * (t - (long double) j);
}
} // namespace

//==============================================================================
TEST (BlockOpsStatistics, LocationAndSpreadWorkedExamples)
{
    const Values ones (17, 1.0f);
    EXPECT_EQ (BlockOps::mean (ones.data(), 17), 1.0f);

    const Values four { 1, 2, 3, 4 };
    // The squared deviations from 2.5 sum to 5 and are divided by n - 1 = 3. A single sample gives
    // 0 rather than 0/0.
    EXPECT_FLOAT_EQ (BlockOps::var (four.data(), 4), 1.6666666f);
    EXPECT_EQ (BlockOps::var (four.data(), 1), 0.0f);

    const Values three { 1, 2, 3 };
    // cov divides by n and var by n - 1, so the same data gives 2/3 here and 1 in the next check.
    EXPECT_FLOAT_EQ (BlockOps::cov (three.data(), three.data(), 3), 0.6666667f);
    EXPECT_FLOAT_EQ (BlockOps::var (three.data(), 3), 1.0f);

    const Values zeroWeights { 0, 0, 0 };
    const Values samples { 2, 4, 9 };
    // When the weights sum to 0 the result is the plain mean, (2 + 4 + 9)/3 = 5.
    EXPECT_FLOAT_EQ (BlockOps::pdmean (zeroWeights.data(), samples.data(), 3), 5.0f);
    const Values unitWeights (4, 1.0f);
    // With four unit weights V1 and V2 are both 4, so the factor V1/(V1^2 - V2) is 4/12 = 1/3, the
    // same as dividing by n - 1.
    EXPECT_FLOAT_EQ (BlockOps::pdvar (unitWeights.data(), four.data(), 4), BlockOps::var (four.data(), 4));

    const Values weights { 1, 3 };
    const Values pair { 2, 6 };
    EXPECT_FLOAT_EQ (BlockOps::pdmean (weights.data(), pair.data(), 2), 5.0f);
    // Reliability weights: S V1/(V1^2 - V2) = (1*9 + 3*1) * 4 / (16 - 10).
    EXPECT_FLOAT_EQ (BlockOps::pdvar (weights.data(), pair.data(), 2), 8.0f);

    // The last argument is the centre from which absolute deviations are averaged: (1 + 2 + 3 +
    // 4)/4 about 0.
    EXPECT_FLOAT_EQ (BlockOps::aad (four.data(), 4, 0.0f), 2.5f);

    const Values odd { 3, 1, 2 };
    const Values even { 4, 1, 3, 2 };
    const Values skewed { 1, 2, 3, 4, 100 };
    EXPECT_EQ (BlockOps::median (odd.data(), 3), 2.0f);
    EXPECT_EQ (BlockOps::median (even.data(), 4), 2.5f);
    // The median is 3 and the absolute deviations are 2, 1, 0, 1 and 97, whose median is 1. The
    // value 100 has no pull on it.
    EXPECT_EQ (BlockOps::mad (skewed.data(), 5), 1.0f);
    EXPECT_EQ (even, (Values { 4, 1, 3, 2 })); // inputs untouched

    EXPECT_EQ (BlockOps::quantile (four.data(), 0.5f, 4), 2.5f);
    EXPECT_EQ (BlockOps::quantile (four.data(), 0.25f, 4), 1.5f);
    // t = 4 * 0.1 - 0.5 is negative, so the smallest value is returned. For p = 0.9, t = 3.1
    // passes the last index 3 and the largest is returned.
    EXPECT_EQ (BlockOps::quantile (four.data(), 0.1f, 4), 1.0f);
    EXPECT_EQ (BlockOps::quantile (four.data(), 0.9f, 4), 4.0f);

    const Values geometric { 1, 4 };
    EXPECT_FLOAT_EQ (BlockOps::gmean (geometric.data(), 2), 2.0f);
    const Values withZero { 1, 0, 4 };
    const Values withNegative { 1, 4, -2 };
    // A zero or a negative value makes the geometric mean 0 instead of NaN.
    EXPECT_EQ (BlockOps::gmean (withZero.data(), 3), 0.0f);
    EXPECT_EQ (BlockOps::gmean (withNegative.data(), 3), 0.0f);
    const Values harmonic { 1, 2, 4 };
    // 3/(1 + 1/2 + 1/4) = 12/7.
    EXPECT_FLOAT_EQ (BlockOps::hmean (harmonic.data(), 3), 1.7142857f);
    EXPECT_EQ (BlockOps::hmean (withZero.data(), 3), 0.0f);
}

TEST (BlockOpsStatistics, EmptyInputsGiveTheDocumentedValues)
{
    // A null pointer is valid input as long as the count is 0. Means, aad and cov then give NaN,
    // while the variances and correlations give 0.
    const float* none = nullptr;
    EXPECT_TRUE (std::isnan (BlockOps::mean (none, 0)));
    EXPECT_TRUE (std::isnan (BlockOps::pdmean (none, none, 0)));
    EXPECT_TRUE (std::isnan (BlockOps::aad (none, 0, 1.0f)));
    EXPECT_TRUE (std::isnan (BlockOps::cov (none, none, 0)));
    EXPECT_TRUE (std::isnan (BlockOps::gmean (none, 0)));
    EXPECT_TRUE (std::isnan (BlockOps::hmean (none, 0)));
    EXPECT_EQ (BlockOps::var (none, 0), 0.0f);
    EXPECT_EQ (BlockOps::pdvar (none, none, 0), 0.0f);
    EXPECT_EQ (BlockOps::cpears (none, none, 0), 0.0f);
    EXPECT_EQ (BlockOps::cspear (none, none, 0), 0.0f);
    EXPECT_EQ (BlockOps::ckend (none, none, 0), 0.0f);
}

TEST (BlockOpsStatistics, RandomDataAgreesWithLongDoubleReferences)
{
    // The sizes mix odd and even counts so both median rules are reached, and start at 2 because
    // the reference variance divides by n - 1.
    for (int n : { 2, 5, 16, 33, 1000, 4097 })
    {
        const auto x = randomValues<float> (size_t (n), 300u + unsigned (n));
        auto shifted = x;
        for (auto& v : shifted)
            v = v + 3.0f; // positive values for the geometric and harmonic means

        const long double m = exactMean (x);
        long double squares = 0, logs = 0, reciprocals = 0;
        for (int i = 0; i < n; ++i)
        {
            squares += (x[size_t (i)] - m) * (x[size_t (i)] - m);
            logs += std::log ((long double) shifted[size_t (i)]);
            reciprocals += 1.0L / shifted[size_t (i)];
        }
        EXPECT_NEAR (BlockOps::mean (x.data(), n), (double) m, 1e-6) << n;
        EXPECT_NEAR (BlockOps::var (x.data(), n), (double) (squares / (n - 1)), 2e-6) << n;
        EXPECT_NEAR (BlockOps::gmean (shifted.data(), n), (double) std::exp (logs / n), 3e-6) << n;
        EXPECT_NEAR (BlockOps::hmean (shifted.data(), n), (double) (n / reciprocals), 3e-6) << n;

        Values sorted = x;
        std::sort (sorted.begin(), sorted.end());
        const long double middle = n % 2 ? sorted[size_t (n / 2)] : (sorted[size_t (n / 2 - 1)] + sorted[size_t (n / 2)]) / 2;
        // No tolerance here: the median must be exactly the middle value, or the midpoint of the
        // two middle ones.
        EXPECT_EQ (BlockOps::median (x.data(), n), (float) middle) << n;
        for (float p : { 0.01f, 0.3f, 0.5f, 0.77f, 0.999f })
            EXPECT_NEAR (BlockOps::quantile (x.data(), p, n), (double) sortedQuantile (x, p), 1e-6) << n << " p " << p;
    }
}

TEST (BlockOpsStatistics, GeometricMeanSurvivesProductsBeyondTheDoubleRange)
{
    // 3000 values of 1e30 overflow any running product; 3000 of 1e-30 underflow it.
    for (float value : { 1.0e30f, 1.0e-30f, 1.5e-38f, 3.0e38f })
    {
        const Values x (3001, value);
        // Dividing by the value lets one tolerance serve for magnitudes from 1.5e-38 to 3e38.
        EXPECT_NEAR (BlockOps::gmean (x.data(), 3001) / value, 1.0f, 1e-5f) << value;
    }
    Values mixed;
    for (int i = 0; i < 2000; ++i)
    {
        // Each pair multiplies to 1, so the mean is 1 although the individual values span 50
        // decades.
        mixed.push_back (1.0e25f);
        mixed.push_back (1.0e-25f);
    }
    EXPECT_NEAR (BlockOps::gmean (mixed.data(), int (mixed.size())), 1.0f, 1e-5f);
}

TEST (BlockOpsStatistics, CorrelationWorkedExamples)
{
    const Values a { 1, 2, 3 }, doubled { 2, 4, 6 }, constant { 5, 5, 5 }, reversed { 3, 2, 1 }, tens { 10, 20, 30 };
    EXPECT_FLOAT_EQ (BlockOps::cpears (a.data(), doubled.data(), 3), 1.0f);
    // A constant series has no variance, so the correlation would be 0/0; the result is 0.
    EXPECT_EQ (BlockOps::cpears (a.data(), constant.data(), 3), 0.0f);
    EXPECT_FLOAT_EQ (BlockOps::cspear (a.data(), reversed.data(), 3), -1.0f);
    // Only the order matters to the rank correlation, so the scale of the second series has no
    // effect.
    EXPECT_FLOAT_EQ (BlockOps::cspear (a.data(), tens.data(), 3), 1.0f);
    EXPECT_FLOAT_EQ (BlockOps::ckend (a.data(), a.data(), 3), 1.0f);

    // A pair tied in x counts by the sign of the zero product.
    const Values tied { 1, 1 }, rising { 1, 2 }, falling { 2, 1 };
    // Here dx is +0. Rising y makes the product +0, counted as +1, and falling y makes it -0,
    // counted as -1.
    EXPECT_EQ (BlockOps::ckend (tied.data(), rising.data(), 2), 1.0f);
    EXPECT_EQ (BlockOps::ckend (tied.data(), falling.data(), 2), -1.0f);
}

TEST (BlockOpsStatistics, RankCorrelationsMatchDirectDefinitionsWithoutTies)
{
    const int n = 60;
    const auto x = randomValues<float> (n, 71u);
    auto y = randomValues<float> (n, 72u);
    // Mixing part of x into y gives the correlations a clearly positive value to reproduce.
    for (int i = 0; i < n; ++i)
        y[size_t (i)] += 0.7f * x[size_t (i)];

    auto ranks = [n] (const Values& v) {
        std::vector<int> order (static_cast<size_t> (n)), rank (static_cast<size_t> (n));
        std::iota (order.begin(), order.end(), 0);
        // order[k] is the index of the k-th smallest value and the loop below inverts it: { 3, 1,
        // 2 } gives order { 1, 2, 0 } and ranks { 2, 0, 1 }.
        std::sort (order.begin(), order.end(), [&v] (int i, int j) { return v[size_t (i)] < v[size_t (j)]; });
        for (int k = 0; k < n; ++k)
            rank[size_t (order[size_t (k)])] = k;
        return rank;
    };
    const auto rx = ranks (x), ry = ranks (y);
    long double d2 = 0, concordance = 0;
    for (int i = 0; i < n; ++i)
    {
        d2 += (long double) (rx[size_t (i)] - ry[size_t (i)]) * (rx[size_t (i)] - ry[size_t (i)]);
        // Visits each of the 60 * 59/2 = 1770 pairs once. A zero product would count as -1 here,
        // so this reference holds only without ties.
        for (int j = i + 1; j < n; ++j)
            concordance += ((x[size_t (j)] - x[size_t (i)]) * (y[size_t (j)] - y[size_t (i)]) > 0) ? 1 : -1;
    }
    // This closed form equals the correlation of the ranks only when no values are tied. Ranks
    // starting at 0 do no harm because only their differences enter.
    EXPECT_NEAR (BlockOps::cspear (x.data(), y.data(), n), (double) (1 - 6 * d2 / ((long double) n * (n * n - 1))), 1e-6);
    EXPECT_NEAR (BlockOps::ckend (x.data(), y.data(), n), (double) (2 * concordance / ((long double) n * (n - 1))), 1e-6);

    long double sxy = 0, sxx = 0, syy = 0;
    const long double mx = exactMean (x), my = exactMean (y);
    for (int i = 0; i < n; ++i)
    {
        sxy += (x[size_t (i)] - mx) * (y[size_t (i)] - my);
        sxx += (x[size_t (i)] - mx) * (x[size_t (i)] - mx);
        syy += (y[size_t (i)] - my) * (y[size_t (i)] - my);
    }
    // The common divisor of the covariance and the variances cancels, so plain sums are enough.
    EXPECT_NEAR (BlockOps::cpears (x.data(), y.data(), n), (double) (sxy / std::sqrt (sxx * syy)), 1e-6);
}

TEST (BlockOpsStatistics, HistogramAddsToTheBinsAndCountsTheRest)
{
    const Values x { 0.0f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), -0.1f };
    int bins[2] = { 10, 20 };
    // Only the first four values are read: 0 goes to the first bin, 0.5 and 1 to the second, and 2
    // is the one left out. Counts are added to what the bins already hold.
    EXPECT_EQ (BlockOps::histogram (x.data(), bins, 4, 2, 0.0f, 1.0f), 1);
    EXPECT_EQ (bins[0], 11);
    EXPECT_EQ (bins[1], 22); // 0.5 and the upper edge 1
    // Reading all six values also leaves out the NaN and -0.1, which makes three.
    EXPECT_EQ (BlockOps::histogram (x.data(), bins, 6, 2, 0.0f, 1.0f), 3);
}

TEST (BlockOpsStatistics, QuantilePairs)
{
    float x[1] = { 7.0f }, y[1] = { 3.0f };
    BlockOps::qqpairs (x, y, 1, true);
    // A single point has plotting position 0.5, and the 7 that x held is overwritten.
    EXPECT_EQ (x[0], 0.0f); // probit(0.5)

    // With the flag true, x is output only and y is sorted in place.
    Values normalX (4), normalY { 4, 1, 3, 2 };
    BlockOps::qqpairs (normalX.data(), normalY.data(), 4, true);
    EXPECT_EQ (normalY, (Values { 1, 2, 3, 4 }));
    // Plotting positions (i + 5/8)/(4 + 1/4): normal quantiles, symmetric about 0.
    EXPECT_NEAR (normalX[0], -1.0491313, 1e-5);
    EXPECT_NEAR (normalX[1], -0.2993069, 1e-5);
    EXPECT_NEAR (normalX[2], -normalX[1], 1e-6);
    EXPECT_NEAR (normalX[3], -normalX[0], 1e-6);

    Values sampleX { 5, -1, 2 }, sampleY { 0, 9, 3 };
    // With the flag false, both arrays are samples, and each is sorted independently of the other.
    BlockOps::qqpairs (sampleX.data(), sampleY.data(), 3, false);
    EXPECT_EQ (sampleX, (Values { -1, 2, 5 }));
    EXPECT_EQ (sampleY, (Values { 0, 3, 9 }));
}

TEST (BlockOpsStatistics, OutlierScores)
{
    const Values x { 1, 2, 3, 4, 100 };
    Values s (5);
    EXPECT_EQ (BlockOps::outliers (s.data(), x.data(), 5, 1.0f), 1);
    // The scores grow linearly with the distance from the median 3, starting at -1: a distance of
    // 1 gives -0.807 and 97 gives 17.725. Only the last is positive, matching the count of 1.
    const Values expected { -0.6139f, -0.8069f, -1.0f, -0.8069f, 17.725f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (s[size_t (i)], expected[size_t (i)], 1e-3f) << i;

    // In place, and all equal: no spread, no outlier.
    Values same (6, 2.5f);
    EXPECT_EQ (BlockOps::outliers (same.data(), same.data(), 6, 1.0f), 0);
    // With every deviation 0 the score stays at its floor of -1 instead of becoming 0/0.
    EXPECT_EQ (same, Values (6, -1.0f));
}

} // namespace
} // namespace BlockOpsStatisticsTest
