#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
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
        size_t pivot = p;
        for (size_t r = p + 1; r < k; ++r)
            if (std::fabs (a[r][p]) > std::fabs (a[pivot][p]))
                pivot = r;
        std::swap (a[p], a[pivot]);
        for (size_t r = 0; r < k; ++r)
            if (r != p)
            {
                const Real factor = a[r][p] / a[p][p];
                for (size_t c = p; c <= k; ++c)
                    a[r][c] -= factor * a[p][c];
            }
    }
    std::vector<Real> solution (k);
    for (size_t r = 0; r < k; ++r)
        solution[r] = a[r][k] / a[r][r];
    return solution;
}
/** Diagonal of (X^T X)^-1 for the design columns, by Gauss-Jordan elimination in long double. */
std::vector<Real> inverseNormalDiagonal (const std::vector<std::vector<Real>>& columns)
{
    const size_t k = columns.size(), n = columns[0].size();
    std::vector<std::vector<Real>> a (k, std::vector<Real> (2 * k, 0));
    for (size_t r = 0; r < k; ++r)
    {
        for (size_t c = 0; c < k; ++c)
            for (size_t i = 0; i < n; ++i)
                a[r][c] += columns[r][i] * columns[c][i];
        a[r][k + r] = 1;
    }
    for (size_t p = 0; p < k; ++p)
    {
        size_t pivot = p;
        for (size_t r = p + 1; r < k; ++r)
            if (std::fabs (a[r][p]) > std::fabs (a[pivot][p]))
                pivot = r;
        std::swap (a[p], a[pivot]);
        for (size_t r = 0; r < k; ++r)
            if (r != p)
            {
                const Real factor = a[r][p] / a[p][p];
                for (size_t c = p; c < 2 * k; ++c)
                    a[r][c] -= factor * a[p][c];
            }
    }
    std::vector<Real> diagonal (k);
    for (size_t r = 0; r < k; ++r)
        diagonal[r] = a[r][k + r] / a[r][r];
    return diagonal;
}

/** Weighted least-squares polynomial in long double: the fit is made in the powers of
    (x - centre)/halfWidth (well conditioned), then expanded into powers of x (binomial expansion in
    long double). Returns the coefficients; fitted receives the fitted values. */
std::vector<Real> polynomialReference (const Values& x, const Values& y, int order, Real centre, Real halfWidth, std::vector<Real>& fitted)
{
    const size_t n = x.size();
    std::vector<std::vector<Real>> columns (size_t (order + 1), std::vector<Real> (n));
    for (size_t i = 0; i < n; ++i)
    {
        Real power = 1;
        const Real u = (Real (x[i]) - centre) / halfWidth;
        for (int k = 0; k <= order; ++k, power *= u)
            columns[size_t (k)][i] = power;
    }
    const auto inU = leastSquares (columns, y);
    fitted.assign (n, 0);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k <= order; ++k)
            fitted[i] += inU[size_t (k)] * columns[size_t (k)][i];

    // sum c_k ((x - centre)/h)^k = sum c_k h^-k sum_j binom(k, j) x^j (-centre)^(k - j)
    std::vector<Real> inX (size_t (order + 1), 0);
    for (int k = 0; k <= order; ++k)
    {
        Real binomial = 1;
        for (int j = 0; j <= k; ++j)
        {
            inX[size_t (j)] += inU[size_t (k)] / std::pow (halfWidth, Real (k)) * binomial * std::pow (-centre, Real (k - j));
            binomial = binomial * Real (k - j) / Real (j + 1);
        }
    }
    return inX;
}
} // namespace

//==============================================================================
TEST (BlockOpsRegression, LinearRegressionWorkedExample)
{
    const Values x { 0, 1, 2, 3 };
    Values y { 0, 1, 1, 2 };
    float b[2], stats[2], se[2];
    const auto fit = BlockOps::linreg (b, x.data(), y.data(), 4, 1, stats, se, nullptr);

    EXPECT_NEAR (b[0], 0.1f, 1e-6f);
    EXPECT_NEAR (b[1], 0.6f, 1e-6f);
    const Values residuals { -0.1f, 0.3f, -0.3f, 0.1f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (y[size_t (i)], residuals[size_t (i)], 1e-6f) << i;
    EXPECT_NEAR (fit.re, 0.9f, 1e-6f);
    EXPECT_NEAR (fit.im, 1.302585f, 1e-5f);
    EXPECT_NEAR (stats[0], 0.0513167019, 1e-6);
    EXPECT_NEAR (stats[1], 18.0f, 1e-4f);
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
    float b[1], stats[2] = { -1, -1 }, se[1];
    BlockOps::linreg (b, nullptr, y.data(), 4, 0, stats, se, nullptr);
    EXPECT_FLOAT_EQ (b[0], 3.0f);
    EXPECT_EQ (stats[0], 1.0f);
    EXPECT_EQ (stats[1], 0.0f);
    EXPECT_NEAR (se[0], std::sqrt (14.0f / 3.0f / 4.0f), 1e-6f); // standard error of the mean

    // Two observations, two coefficients: a perfect fit with no residual freedom.
    const Values x { 1, 2 };
    Values pair { 5, 7 };
    float line[2], lineStats[2], lineSe[2] = { -1, -1 };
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
    EXPECT_GT (std::fabs (cached[1] - fresh[1]), 0.01f);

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

    std::vector<std::vector<Real>> columns (m + 1, std::vector<Real> (size_t (n), 1));
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
            columns[size_t (j + 1)][size_t (i)] = x[size_t (j * n + i)];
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
        x[size_t (i)] = -20.0f + 0.75f * float (i);
        const float t = x[size_t (i)];
        y[size_t (i)] = 3.0f - 0.5f * t + 0.02f * t * t + 0.001f * t * t * t + noise[size_t (i)];
        w[size_t (i)] = 1.5f + rawWeights[size_t (i)];
    }
    std::vector<std::vector<Real>> columns (order + 1, std::vector<Real> (size_t (n)));
    for (int i = 0; i < n; ++i)
    {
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

//==============================================================================
TEST (BlockOpsRegression, LineFarFromTheOriginIsExact)
{
    // x = offset + i and y = 2 + 5 i exactly: the line is y = (2 - 5 offset) + 5 x, the residuals are
    // 0 and R^2 is 1, however far the abscissa lies from 0 (the slope once came out 5.0033 at 1000
    // and 0 at 1e5).
    const int n = 100;
    for (const float offset : { 0.0f, 1000.0f, 3000.0f, 10000.0f, 1.0e5f, 1.0e6f })
    {
        Values x (static_cast<size_t> (n)), y (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            x[size_t (i)] = offset + float (i);
            y[size_t (i)] = 2.0f + 5.0f * float (i);
        }
        float b[2], se[2], stats[2];
        const auto fit = BlockOps::linreg (b, x.data(), y.data(), n, 1, stats, se, nullptr);
        EXPECT_NEAR (b[1], 5.0, 1e-6) << offset;
        EXPECT_NEAR (b[0], 2.0 - 5.0 * offset, 1e-6 * (2.0 + 5.0 * offset)) << offset;
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (y[size_t (i)], 0.0, 1e-6 * (2.0 + 5.0 * i)) << offset << " " << i;
        EXPECT_EQ (fit.re, 1.0f) << offset;
        EXPECT_LT (se[1], 1e-6f) << offset;
        EXPECT_LT (stats[0], 1e-30f) << offset;
    }
}

TEST (BlockOpsRegression, PredictorsFarFromTheOriginAgainstLongDouble)
{
    // Two noisy predictors with large, different offsets: coefficients, residuals, R^2 and standard
    // errors against least squares in long double.
    const int n = 200, m = 2;
    for (const float offset : { 0.0f, 1000.0f, 1.0e4f, 1.0e5f })
    {
        const auto u = randomValues<float> (size_t (n * m), 17u);
        const auto noise = randomValues<float> (size_t (n), 18u);
        Values x (size_t (n * m)), y (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            x[size_t (i)] = offset + 50.0f * u[size_t (i)];
            x[size_t (n + i)] = -0.5f * offset + 20.0f * u[size_t (n + i)];
            y[size_t (i)] = 3.0f + 0.5f * (x[size_t (i)] - offset) - 2.0f * (x[size_t (n + i)] + 0.5f * offset) + noise[size_t (i)];
        }
        std::vector<std::vector<Real>> columns (m + 1, std::vector<Real> (size_t (n), 1));
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i)
                columns[size_t (j + 1)][size_t (i)] = x[size_t (j * n + i)];
        const auto expected = leastSquares (columns, y);
        const auto inverse = inverseNormalDiagonal (columns);

        Real unexplained = 0, total = 0, mean = 0;
        std::vector<Real> residual (static_cast<size_t> (n));
        for (float v : y)
            mean += v;
        mean /= n;
        for (int i = 0; i < n; ++i)
        {
            Real predicted = expected[0];
            for (int j = 0; j < m; ++j)
                predicted += expected[size_t (j + 1)] * x[size_t (j * n + i)];
            residual[size_t (i)] = y[size_t (i)] - predicted;
            unexplained += residual[size_t (i)] * residual[size_t (i)];
            total += (y[size_t (i)] - mean) * (y[size_t (i)] - mean);
        }

        Values fitted = y;
        float b[m + 1], se[m + 1];
        const auto fit = BlockOps::linreg (b, x.data(), fitted.data(), n, m, nullptr, se, nullptr);
        for (int j = 0; j <= m; ++j)
            EXPECT_NEAR (b[j], (double) expected[size_t (j)], 1e-6 * std::fabs ((double) expected[size_t (j)]) + 1e-6) << offset << " " << j;
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (fitted[size_t (i)], (double) residual[size_t (i)], 1e-5) << offset << " " << i;
        EXPECT_NEAR (fit.re, (double) (1 - unexplained / total), 1e-6) << offset;
        for (int j = 0; j <= m; ++j)
        {
            const double reference = std::sqrt ((double) (inverse[size_t (j)] * unexplained / (n - m - 1)));
            EXPECT_NEAR (se[j], reference, 1e-5 * reference) << offset << " " << j;
        }
    }
}

TEST (BlockOpsRegression, PolynomialFitAwayFromTheOriginAgainstLongDouble)
{
    // Orders 5 and 8 on abscissae that do not straddle 0 (order 5 on 40 points in [5, 15] once gave
    // all-zero coefficients, residual norm 2.49 against 0.42): residuals, their norm and the
    // coefficients against a long double fit.
    struct Case
    {
        int order, n;
        float from, to;
        bool smooth; // a smooth curve plus noise, else random values
    };
    const Case cases[] { { 5, 40, 5.0f, 15.0f, false }, { 5, 40, 5.0f, 15.0f, true }, { 8, 60, 5.0f, 15.0f, false },
                         { 8, 80, -3.0f, 7.0f, true },  { 5, 50, 100.0f, 110.0f, true }, { 3, 30, 1000.0f, 1010.0f, true },
                         { 8, 60, -1.0f, 1.0f, false },  { 12, 200, 2.0f, 4.0f, true } };
    std::uint32_t seed = 300u;
    for (const auto& c : cases)
    {
        const auto u = randomValues<float> (size_t (c.n), seed++);
        const auto noise = randomValues<float> (size_t (c.n), seed++);
        Values x (static_cast<size_t> (c.n)), y (static_cast<size_t> (c.n));
        for (int i = 0; i < c.n; ++i)
        {
            x[size_t (i)] = c.from + (c.to - c.from) * 0.5f * (u[size_t (i)] + 1.0f);
            const double t = (double (x[size_t (i)]) - c.from) / (c.to - c.from);
            y[size_t (i)] = c.smooth ? float (std::sin (6.0 * t) + 0.5 * t * t + 0.01 * noise[size_t (i)]) : noise[size_t (i)];
        }
        Real lowest = x[0], highest = x[0];
        for (float v : x)
        {
            lowest = std::min<Real> (lowest, v);
            highest = std::max<Real> (highest, v);
        }
        std::vector<Real> fitted;
        const auto expected = polynomialReference (x, y, c.order, (lowest + highest) / 2, (highest - lowest) / 2, fitted);

        Values residual = y;
        std::vector<float> a (size_t (c.order + 1));
        BlockOps::polyfit (a.data(), c.order, c.n, x.data(), residual.data(), nullptr);

        Real norm = 0, expectedNorm = 0, scale = 0;
        for (int i = 0; i < c.n; ++i)
        {
            const Real r = y[size_t (i)] - fitted[size_t (i)];
            ASSERT_NEAR (residual[size_t (i)], (double) r, 1e-5) << c.order << " " << c.from << " " << i;
            norm += Real (residual[size_t (i)]) * residual[size_t (i)];
            expectedNorm += r * r;
        }
        EXPECT_NEAR ((double) std::sqrt (norm), (double) std::sqrt (expectedNorm), 1e-5 * (double) std::sqrt (expectedNorm)) << c.order << " " << c.from;
        const Real reach = std::max (std::fabs (Real (c.from)), std::fabs (Real (c.to)));
        for (int k = 0; k <= c.order; ++k)
            scale += std::fabs (expected[size_t (k)]) * std::pow (reach, Real (k));
        // Each coefficient to float precision, or far below the size of the terms where it cancels.
        for (int k = 0; k <= c.order; ++k)
            EXPECT_NEAR (a[size_t (k)], (double) expected[size_t (k)],
                         (double) (1e-6L * std::fabs (expected[size_t (k)]) + 1e-9L * scale / std::pow (reach, Real (k))))
                << c.order << " " << c.from << " " << k;
    }
}
} // namespace
} // namespace BlockOpsRegressionTest
