/*
 * Checks linear regression and polynomial fitting on small problems worked by hand and on larger
 * noisy ones solved independently in long double. Both fits replace the response array with the
 * residuals, so a test refills or copies the response before another call and keeps the original
 * wherever it is needed afterwards. Degenerate input is covered too: no predictors, no residual
 * freedom, a constant response and designs too poor to fix the coefficients. One test follows the
 * caller-owned cache of the normal matrix through filling, reuse and clearing.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace BlockOpsRegressionTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;

namespace
{
using Values = std::vector<float>;
using Real = long double;

/** Least squares by the normal equations in long double with Gauss-Jordan elimination: design
    columns given as functions of the observation index. */
std::vector<Real> leastSquares (const std::vector<std::vector<Real>>& columns, const Values& y, const Values* w = nullptr)
{
    const size_t k = columns.size(), n = y.size();
    // Each row holds the k entries of the weighted normal matrix followed by its right side in
    // column k. Everything starts at zero because the loops below accumulate into it.
    std::vector<std::vector<Real>> a (k, std::vector<Real> (k + 1, 0));
    for (size_t r = 0; r < k; ++r)
        for (size_t i = 0; i < n; ++i)
        {
            const Real weight = w != nullptr ? (*w)[i] : 1;
            for (size_t c = 0; c < k; ++c)
                a[r][c] += weight * columns[r][i] * columns[c][i];
            a[r][k] += weight * columns[r][i] * y[i];
        }
    for (size_t p = 0; p < k; ++p)
    {
        // Moving the largest remaining entry of column p onto the diagonal avoids dividing by zero
        // or by a needlessly small pivot. The design columns must still be linearly independent.
        size_t pivot = p;
        for (size_t r = p + 1; r < k; ++r)
            if (std::fabs (a[r][p]) > std::fabs (a[pivot][p]))
                pivot = r;
        std::swap (a[p], a[pivot]);
        for (size_t r = 0; r < k; ++r)
            if (r != p)
            {
                // The factor is taken before the inner loop because its first step, c = p, clears
                // a[r][p]. Rows above the pivot are eliminated as well as those below, so no back
                // substitution is needed.
                const Real factor = a[r][p] / a[p][p];
                for (size_t c = p; c <= k; ++c)
                    a[r][c] -= factor * a[p][c];
            }
    }
    std::vector<Real> solution (k);
    // Only the diagonal is left, so each unknown is a single division.
    for (size_t r = 0; r < k; ++r)
        solution[r] = a[r][k] / a[r][r];
    return solution;
}
} // namespace

//==============================================================================
TEST (BlockOpsRegression, LinearRegressionWorkedExample)
{
    const Values x { 0, 1, 2, 3 };
    Values y { 0, 1, 1, 2 };
    float b[2], stats[2], se[2];
    const auto fit = BlockOps::linreg (b, x.data(), y.data(), 4, 1, stats, se, nullptr);

    // The means are 1.5 and 1, and the centred sums are 3 for xy and 5 for xx. The slope is 3 / 5
    // = 0.6 and the intercept 1 - 0.6 * 1.5 = 0.1.
    EXPECT_NEAR (b[0], 0.1f, 1e-6f);
    EXPECT_NEAR (b[1], 0.6f, 1e-6f);
    const Values residuals { -0.1f, 0.3f, -0.3f, 0.1f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (y[size_t (i)], residuals[size_t (i)], 1e-6f) << i;
    // The squared residuals total 0.2 against 2 about the mean, so the explained share is 1 - 0.2
    // / 2 = 0.9.
    EXPECT_NEAR (fit.re, 0.9f, 1e-6f);
    EXPECT_NEAR (fit.im, 1.302585f, 1e-5f);
    EXPECT_NEAR (stats[0], 0.0513167019, 1e-6);
    // The F statistic is (0.9 / 1) / (0.1 / 2) = 18, with one predictor and two residual degrees
    // of freedom; stats[0] is its p-value.
    EXPECT_NEAR (stats[1], 18.0f, 1e-4f);
    // The residual variance is 0.2 / 2 = 0.1. The slope's error is sqrt(0.1 / 5), and the
    // intercept's is sqrt(0.1 * (1/4 + 2.25/5)).
    EXPECT_NEAR (se[0], 0.264575f, 1e-6f);
    EXPECT_NEAR (se[1], 0.141421f, 1e-6f);

    // Without the optional outputs the coefficients are the same.
    Values again { 0, 1, 1, 2 };
    float plain[2];
    BlockOps::linreg (plain, x.data(), again.data(), 4, 1, nullptr, nullptr, nullptr);
    EXPECT_NEAR (plain[0], 0.1f, 1e-6f);
    EXPECT_NEAR (plain[1], 0.6f, 1e-6f);
}

TEST (BlockOpsRegression, NothingToTestReportsPOne)
{
    // Intercept only: b[0] is the mean; there is no predictor to test.
    Values y { 1, 2, 3, 6 };
    // Filling stats with -1 beforehand shows that the call really writes the p-value 1 and the
    // statistic 0.
    float b[1], stats[2] = { -1, -1 }, se[1];
    BlockOps::linreg (b, nullptr, y.data(), 4, 0, stats, se, nullptr);
    EXPECT_FLOAT_EQ (b[0], 3.0f);
    EXPECT_EQ (stats[0], 1.0f);
    EXPECT_EQ (stats[1], 0.0f);
    // The squared deviations from 3 are 4, 1, 0 and 9, total 14, with three degrees of freedom
    // over four observations.
    EXPECT_NEAR (se[0], std::sqrt (14.0f / 3.0f / 4.0f), 1e-6f); // standard error of the mean

    // Two observations, two coefficients: a perfect fit with no residual freedom.
    const Values x { 1, 2 };
    Values pair { 5, 7 };
    float line[2], lineStats[2], lineSe[2] = { -1, -1 };
    // The line through (1, 5) and (2, 7) leaves 2 - 1 - 1 = 0 residual degrees of freedom. The
    // variance would be 0 / 0, so p = 1 and zero errors are reported instead.
    BlockOps::linreg (line, x.data(), pair.data(), 2, 1, lineStats, lineSe, nullptr);
    EXPECT_NEAR (line[0], 3.0f, 1e-5f);
    EXPECT_NEAR (line[1], 2.0f, 1e-5f);
    EXPECT_EQ (lineStats[0], 1.0f);
    EXPECT_EQ (lineSe[0], 0.0f);
    EXPECT_EQ (lineSe[1], 0.0f);
}

TEST (BlockOpsRegression, ConstantResponseAndSingularDesign)
{
    const Values x { 0, 1, 2, 3, 4 };
    Values y (5, 2.0f);
    float b[2], stats[2];
    const auto fit = BlockOps::linreg (b, x.data(), y.data(), 5, 1, stats, nullptr, nullptr);
    // A constant response has no variation to explain; the share is reported as 1 rather than as 0
    // / 0.
    EXPECT_EQ (fit.re, 1.0f);
    EXPECT_EQ (fit.im, 87.33655f);

    // Two identical predictors: singular normal matrix, zero coefficients, residuals = response.
    const Values twice { 0, 1, 2, 3, 0, 1, 2, 3 };
    const Values response { 1, 4, 2, 8 };
    Values residual = response;
    float coefficients[3] = { 9, 9, 9 }, se[3] = { 9, 9, 9 };
    BlockOps::linreg (coefficients, twice.data(), residual.data(), 4, 2, nullptr, se, nullptr);
    EXPECT_EQ (std::vector<float> (coefficients, coefficients + 3), Values (3, 0.0f));
    EXPECT_EQ (residual, response);
}

TEST (BlockOpsRegression, CachedNormalMatrixIsReusedUntilCleared)
{
    const Values x { 0, 1, 2, 3 };
    const Values other { 10, 20, 0, 5 };
    float cache[4] = {};
    float b[2];
    Values y { 0, 1, 1, 2 };
    BlockOps::linreg (b, x.data(), y.data(), 4, 1, nullptr, nullptr, cache);
    // The first entry is the observation count 4, followed by the sum of x, 6; the last is the sum
    // of its squares, 14. A filled cache therefore never starts with 0, which lets that value mark
    // an empty one.
    EXPECT_EQ (cache[0], 4.0f);
    EXPECT_EQ (cache[1], 6.0f);
    EXPECT_EQ (cache[3], 14.0f);

    // The cache still holds x's matrix: the right side comes from the new predictors, the matrix
    // does not.
    Values z { 0, 1, 1, 2 };
    float cached[2], fresh[2];
    BlockOps::linreg (cached, other.data(), z.data(), 4, 1, nullptr, nullptr, cache);
    z = { 0, 1, 1, 2 };
    BlockOps::linreg (fresh, other.data(), z.data(), 4, 1, nullptr, nullptr, nullptr);
    // If the matrix had been rebuilt from the new predictors, both slopes would agree; the gap
    // proves that the cached one was used.
    EXPECT_GT (std::fabs (cached[1] - fresh[1]), 0.01f);

    // Clearing the first entry alone is enough to force a rebuild, even though the other entries
    // still hold old values.
    cache[0] = 0.0f;
    z = { 0, 1, 1, 2 };
    BlockOps::linreg (cached, other.data(), z.data(), 4, 1, nullptr, nullptr, cache);
    EXPECT_EQ (cached[0], fresh[0]);
    EXPECT_EQ (cached[1], fresh[1]);
}

TEST (BlockOpsRegression, ThreePredictorsAgainstLongDoubleLeastSquares)
{
    const int n = 200, m = 3;
    const auto x = randomValues<float> (size_t (n * m), 41u);
    const auto noise = randomValues<float> (size_t (n), 42u);
    Values y (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        y[size_t (i)] = 0.5f + 2.0f * x[size_t (i)] - 1.0f * x[size_t (n + i)] + 0.25f * x[size_t (2 * n + i)]
                        + 0.1f * noise[size_t (i)];

    // Every column starts as ones. Column 0 stays that way and stands for the intercept, while the
    // loop overwrites columns 1 to m.
    std::vector<std::vector<Real>> columns (m + 1, std::vector<Real> (size_t (n), 1));
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
            columns[size_t (j + 1)][size_t (i)] = x[size_t (j * n + i)];
    // The noise shifts the best fit away from 0.5, 2, -1 and 0.25, so the reference is the solved
    // fit and not the generating coefficients.
    const auto expected = leastSquares (columns, y);

    Real total = 0, mean = 0;
    for (float v : y)
        mean += v;
    mean /= n;
    for (float v : y)
        total += (v - mean) * (v - mean);

    Values residual = y;
    float b[m + 1], stats[2];
    const auto fit = BlockOps::linreg (b, x.data(), residual.data(), n, m, stats, nullptr, nullptr);
    Real unexplained = 0;
    for (int i = 0; i < n; ++i)
    {
        Real predicted = expected[0];
        for (int j = 0; j < m; ++j)
            predicted += expected[size_t (j + 1)] * x[size_t (j * n + i)];
        unexplained += (y[size_t (i)] - predicted) * (y[size_t (i)] - predicted);
        EXPECT_NEAR (residual[size_t (i)], (double) (y[size_t (i)] - predicted), 2e-5) << i;
    }
    for (int j = 0; j <= m; ++j)
        EXPECT_NEAR (b[j], (double) expected[size_t (j)], 2e-5) << j;
    const Real r2 = 1 - unexplained / total;
    EXPECT_NEAR (fit.re, (double) r2, 1e-5);
    // This is the F statistic with 3 and 196 degrees of freedom. It divides by 1 - r2, which is
    // small for a strong fit and magnifies rounding, hence the wide tolerance.
    EXPECT_NEAR (stats[1], (double) (r2 / m / ((1 - r2) / (n - m - 1))), 1.0);
    EXPECT_LT (stats[0], 1e-30f); // a strong relation
}

//==============================================================================
TEST (BlockOpsRegression, PolynomialFitWorkedExamples)
{
    const Values x { 0, 1, 2 };
    Values y { 1, 3, 5 };
    float a[2];
    BlockOps::polyfit (a, 1, 3, x.data(), y.data(), nullptr);
    EXPECT_NEAR (a[0], 1.0f, 1e-5f);
    EXPECT_NEAR (a[1], 2.0f, 1e-5f);
    for (float r : y)
        EXPECT_NEAR (r, 0.0f, 1e-5f);

    // Order 0: the weighted mean.
    const Values weights { 1, 1, 2 };
    Values z { 1, 3, 5 };
    float constant[1];
    // The weighted mean is (1 + 3 + 2 * 5) / 4 = 3.5. The residual left in z is the plain
    // difference 5 - 3.5 = 1.5, not multiplied by its weight.
    BlockOps::polyfit (constant, 0, 3, x.data(), z.data(), weights.data());
    EXPECT_FLOAT_EQ (constant[0], 3.5f);
    EXPECT_FLOAT_EQ (z[2], 1.5f);

    // Two distinct abscissae cannot fix a parabola: zero coefficients, response untouched.
    const Values twoPoints { 1, 1, 2, 2 };
    Values response { 1, 2, 3, 4 };
    float parabola[3] = { 9, 9, 9 };
    BlockOps::polyfit (parabola, 2, 4, twoPoints.data(), response.data(), nullptr);
    EXPECT_EQ (std::vector<float> (parabola, parabola + 3), Values (3, 0.0f));
    EXPECT_EQ (response, (Values { 1, 2, 3, 4 }));

    // An all-zero abscissa fits its constant without an infinite scale.
    const Values zeros (3, 0.0f);
    Values level { 2, 4, 6 };
    BlockOps::polyfit (constant, 0, 3, zeros.data(), level.data(), nullptr);
    EXPECT_FLOAT_EQ (constant[0], 4.0f);
}

TEST (BlockOpsRegression, WeightedCubicAgainstLongDoubleLeastSquares)
{
    const int n = 64, order = 3;
    const auto noise = randomValues<float> (size_t (n), 5u);
    const auto rawWeights = randomValues<float> (size_t (n), 6u);
    Values x (static_cast<size_t> (n)), y (static_cast<size_t> (n)), w (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        // The abscissae run from -20 to 27.25, so their cubes reach about 20000 and the fit is
        // tested on badly scaled powers.
        x[size_t (i)] = -20.0f + 0.75f * float (i);
        const float t = x[size_t (i)];
        y[size_t (i)] = 3.0f - 0.5f * t + 0.02f * t * t + 0.001f * t * t * t + noise[size_t (i)];
        w[size_t (i)] = 1.5f + rawWeights[size_t (i)];
    }
    std::vector<std::vector<Real>> columns (order + 1, std::vector<Real> (size_t (n)));
    for (int i = 0; i < n; ++i)
    {
        // The power is multiplied by x after each column is stored, which yields 1, x, x^2 and
        // x^3.
        Real power = 1;
        for (int k = 0; k <= order; ++k, power *= x[size_t (i)])
            columns[size_t (k)][size_t (i)] = power;
    }
    const auto expected = leastSquares (columns, y, &w);

    Values residual = y;
    float a[order + 1];
    BlockOps::polyfit (a, order, n, x.data(), residual.data(), w.data());
    // Each coefficient to float precision at the scale it acts on (|x| up to 27).
    for (int k = 0; k <= order; ++k)
        EXPECT_NEAR (a[k], (double) expected[size_t (k)], 2e-5 * std::pow (27.0, -k) * 30) << k;
}

} // namespace
} // namespace BlockOpsRegressionTest
