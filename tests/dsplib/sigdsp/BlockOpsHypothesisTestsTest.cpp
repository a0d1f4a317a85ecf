#include "dsplib/sigdsp/BlockOps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace BlockOpsHypothesisTestsTest
{
namespace
{

using sigdsp::BlockOps;

// p-values against the distributions' tails evaluated independently to 30 digits (incomplete beta
// and gamma functions of an arbitrary-precision library), rounded here to seven or more digits.
namespace
{
constexpr double pTolerance = 1e-6;
}

//==============================================================================
TEST (BlockOpsHypothesisTests, StudentT)
{
    float t = 0.0f;
    const auto oneSample = BlockOps::ttest (0.0f, 10, 1.0f, 1.0f, false, 0, 0.0f, 0.0f, &t);
    EXPECT_FLOAT_EQ (t, 3.1622777f);
    EXPECT_FLOAT_EQ (oneSample.im, 1.0f);
    EXPECT_NEAR (oneSample.re, 0.0115079852, pTolerance);
    EXPECT_NEAR (BlockOps::ttest (0.0f, 10, 1.0f, 1.0f, true, 0, 0.0f, 0.0f, nullptr).re, 0.0057539926, pTolerance);
    // The upper tail: a negative statistic leaves most of the mass above it.
    EXPECT_NEAR (BlockOps::ttest (2.0f, 10, 1.0f, 1.0f, true, 0, 0.0f, 0.0f, nullptr).re, 1.0 - 0.0057539926, pTolerance);

    const auto twoSample = BlockOps::ttest (0.0f, 5, 3.0f, 2.0f, false, 5, 1.0f, 2.0f, &t);
    EXPECT_FLOAT_EQ (t, 2.2360680f);
    EXPECT_FLOAT_EQ (twoSample.im, 1.4142135f);
    EXPECT_NEAR (twoSample.re, 0.055767, pTolerance);

    // size1 = 1 counts as 2.
    const auto single = BlockOps::ttest (0.0f, 1, 1.0f, 1.0f, false, 0, 0.0f, 0.0f, nullptr);
    const auto two = BlockOps::ttest (0.0f, 2, 1.0f, 1.0f, false, 0, 0.0f, 0.0f, nullptr);
    EXPECT_EQ (single.re, two.re);

    // Zero variance: the statistic is beyond float resolution of the tail.
    EXPECT_EQ (BlockOps::ttest (0.0f, 10, 1.0f, 0.0f, false, 0, 0.0f, 0.0f, nullptr).re, 0.0f);
    EXPECT_EQ (BlockOps::ttest (0.0f, 10, 1.0f, 0.0f, true, 0, 0.0f, 0.0f, nullptr).re, 0.0f);
    EXPECT_EQ (BlockOps::ttest (0.0f, 10, -1.0f, 0.0f, true, 0, 0.0f, 0.0f, nullptr).re, 1.0f);
}

TEST (BlockOpsHypothesisTests, VarianceTests)
{
    EXPECT_NEAR (BlockOps::ftest (2.0f, 11, 1.0f, 11, true), 0.1448458060, pTolerance);
    EXPECT_NEAR (BlockOps::ftest (2.0f, 11, 1.0f, 11, false), 0.2896916121, pTolerance);
    // Two-sided is symmetric in the two samples.
    EXPECT_NEAR (BlockOps::ftest (1.0f, 11, 2.0f, 11, false), 0.2896916121, pTolerance);
    EXPECT_EQ (BlockOps::ftest (0.0f, 11, 0.0f, 11, true), 0.5f);
    EXPECT_EQ (BlockOps::ftest (0.0f, 11, 0.0f, 11, false), 1.0f);

    // One sample against a hypothesised variance: chi-square of 10 degrees of freedom at 20.
    EXPECT_NEAR (BlockOps::ftest (2.0f, 11, 1.0f, 0, true), 0.0292526881, pTolerance);
    EXPECT_NEAR (BlockOps::ftest (2.0f, 11, 1.0f, 0, false), 0.0585053762, pTolerance);
    EXPECT_EQ (BlockOps::ftest (1.0f, 11, 0.0f, 0, true), 0.0f);
    EXPECT_EQ (BlockOps::ftest (0.0f, 11, 0.0f, 0, false), 1.0f);
}

TEST (BlockOpsHypothesisTests, LeveneOnAbsoluteDeviations)
{
    // Deviations from the means: (2, 1, 0, 1, 2) and (4, 2, 0, 2, 4); t = -1.4342743, nu = 8.
    const std::vector<float> x { 1, 2, 3, 4, 5 }, y { 2, 4, 6, 8, 10 };
    const auto byMean = BlockOps::levtest (x.data(), 5, y.data(), 5, false, false);
    EXPECT_NEAR (byMean.re, 0.1894036611, pTolerance);
    EXPECT_NEAR (byMean.im, -0.9071147, 1e-6);
    // Symmetric samples: the median equals the mean.
    const auto byMedian = BlockOps::levtest (x.data(), 5, y.data(), 5, false, true);
    EXPECT_NEAR (byMedian.re, byMean.re, 1e-7);
    EXPECT_TRUE (std::isnan (BlockOps::levtest (x.data(), 0, y.data(), 5, false, true).re));
}

TEST (BlockOpsHypothesisTests, ChiSquareGoodnessOfFit)
{
    const std::vector<float> observed { 10, 20 };
    std::vector<float> expected { 15, 15 };
    auto result = BlockOps::chi2test (observed.data(), expected.data(), 2, 1, false);
    EXPECT_FLOAT_EQ (result.im, 3.3333333f);
    EXPECT_NEAR (result.re, 0.067889, pTolerance);

    result = BlockOps::chi2test (observed.data(), expected.data(), 2, 1, true);
    EXPECT_FLOAT_EQ (result.im, 2.7f);
    EXPECT_NEAR (result.re, 0.100348, pTolerance);

    // Expected counts are rescaled to the observed total first.
    std::vector<float> proportions { 1, 1 };
    result = BlockOps::chi2test (observed.data(), proportions.data(), 2, 1, false);
    EXPECT_EQ (proportions, (std::vector<float> { 15, 15 }));
    EXPECT_FLOAT_EQ (result.im, 3.3333333f);

    // Nothing to test: no degrees of freedom left in the statistic, p = 1.
    EXPECT_EQ (BlockOps::chi2test (nullptr, nullptr, 0, 1, false).re, 1.0f);
}

TEST (BlockOpsHypothesisTests, ExactBinomial)
{
    EXPECT_NEAR (BlockOps::binomtest (0.5f, 9, 10, true), 0.010742188, 1e-8);
    EXPECT_NEAR (BlockOps::binomtest (0.5f, 9, 10, false), 0.021484375, 1e-8);
    EXPECT_NEAR (BlockOps::binomtest (0.5f, 1, 10, false), 0.021484375, 1e-8); // the lower tail
    EXPECT_EQ (BlockOps::binomtest (0.5f, 5, 10, false), 1.0f);
    EXPECT_EQ (BlockOps::binomtest (0.5f, 11, 10, true), 0.0f);
    EXPECT_EQ (BlockOps::binomtest (0.5f, 11, 10, false), 0.0f);
    EXPECT_EQ (BlockOps::binomtest (0.3f, 0, 10, true), 1.0f);
    EXPECT_NEAR (BlockOps::binomtest (0.3f, 10, 10, false), 2.0 * std::pow (0.3, 10.0), 1e-9);
}

TEST (BlockOpsHypothesisTests, GrubbsOutlier)
{
    const std::vector<float> x { 2, 4, 4, 4, 5, 5, 7, 9 };
    int idx = -1;
    EXPECT_NEAR (BlockOps::grubbs (x.data(), 8, &idx, nullptr), 0.2401579623, pTolerance);
    EXPECT_EQ (idx, 7);

    // Mean and variance supplied by the caller give the same answer.
    const float ms[2] = { 5.0f, 32.0f / 7.0f };
    EXPECT_NEAR (BlockOps::grubbs (x.data(), 8, nullptr, ms), 0.2401579623, pTolerance);

    // Fewer than three values: no test, but the index.
    const std::vector<float> pair { 1, 5 };
    EXPECT_EQ (BlockOps::grubbs (pair.data(), 2, &idx, nullptr), 0.0f);
    EXPECT_EQ (idx, 0); // the first of equal distances
}

TEST (BlockOpsHypothesisTests, GrubbsWithoutSpreadElsewhereNeverGivesNaN)
{
    // Every value but one equal: the extreme value holds all the variance, the largest statistic
    // possible, so the tail is empty.
    const std::vector<float> oneApart { 1, 1, 1, 5 };
    int idx = -1;
    EXPECT_EQ (BlockOps::grubbs (oneApart.data(), 4, &idx, nullptr), 0.0f);
    EXPECT_EQ (idx, 3);
    const std::vector<float> manyApart { 3, 3, 3, 3, 3, 3, 3, 3, 3, -2 };
    EXPECT_EQ (BlockOps::grubbs (manyApart.data(), 10, nullptr, nullptr), 0.0f);

    // No deviation at all: nothing stands out.
    const std::vector<float> equal (6, 2.0f);
    EXPECT_EQ (BlockOps::grubbs (equal.data(), 6, &idx, nullptr), 1.0f);

    // A caller's variance too small for the deviation: the same empty tail.
    const float ms[2] = { 1.0f, 0.5f };
    EXPECT_EQ (BlockOps::grubbs (oneApart.data(), 4, nullptr, ms), 0.0f);
}

TEST (BlockOpsHypothesisTests, NormalDistribution)
{
    EXPECT_EQ (BlockOps::cdfn (0.0f, 0.0f, 1.0f), 0.5f);
    EXPECT_NEAR (BlockOps::cdfn (1.96f, 0.0f, 1.0f), 0.9750021, 1e-6);
    EXPECT_NEAR (BlockOps::cdfcn (1.96f, 0.0f, 1.0f), 0.0249979, 1e-7);
    EXPECT_NEAR (BlockOps::cdfn (13.0f, 10.0f, 2.0f), 0.9331928, 1e-6);
    EXPECT_EQ (BlockOps::cdfn (1.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ (BlockOps::cdfn (-1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ (BlockOps::cdfn (0.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_EQ (BlockOps::cdfcn (-1.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ (BlockOps::cdfcn (1.0f, 0.0f, -1.0f), 0.0f);

    const auto interval = BlockOps::civn (0.0f, 1.0f, 0.95f);
    EXPECT_NEAR (interval.re, -1.959964, 1e-5);
    EXPECT_NEAR (interval.im, 1.959964, 1e-5);
    const auto shifted = BlockOps::civn (10.0f, 2.0f, 0.95f);
    EXPECT_NEAR (shifted.re, 10.0 - 2 * 1.959964, 1e-4);
}

} // namespace
} // namespace BlockOpsHypothesisTestsTest
