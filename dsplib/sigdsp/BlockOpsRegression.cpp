#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/LinearSolve.h"
#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// Least squares through the normal equations, solved in double: multiple linear regression (on
// centred predictors) with its error estimates and overall F test, and weighted polynomial fitting
// (in Chebyshev polynomials of the abscissa centred and scaled into [-1, 1]). Both overwrite the
// response with the residuals.
namespace sigdsp
{
namespace
{
using contract::holds;

/** -ln of the smallest normal float, the information value of a perfect fit. */
constexpr float perfectFitInformation = 87.33655f;

/** Normal matrix X^T X (k x k) of the design whose first column is all ones. */
void normalMatrix (float* normal, const float* x, int n, int m)
{
    const int k = m + 1;
    auto at = [normal, k] (int row, int column) -> float& { return normal[size_t (row) * size_t (k) + size_t (column)]; };
    at (0, 0) = float (n);
    for (int j = 0; j < m; ++j)
    {
        const float* xj = x + size_t (j) * size_t (n);
        at (0, j + 1) = at (j + 1, 0) = BlockOps::sum (xj, n);
        at (j + 1, j + 1) = BlockOps::energy (xj, n);
        for (int l = j + 1; l < m; ++l)
            at (j + 1, l + 1) = at (l + 1, j + 1) = BlockOps::dotp (xj, x + size_t (l) * size_t (n), n);
    }
}

/** Solves the symmetric system g z = r of order k in double and reports whether it is regular.

    g is first scaled to a unit diagonal (g' = D g D, D = diag(1/sqrt|g_jj|)), which makes the
    solution independent of the units of the unknowns, and decomposed with the shared LU. A column
    whose distance from the span of the others is below k float epsilons of its length (a pivot of
    g' below (k eps)^2) counts as dependent: the data are float, so nothing finer can be told apart
    from their rounding. r holds p right-hand sides (k x p, row-major) and receives the solutions. */
bool solveScaled (std::vector<double>& g, std::vector<double>& r, int k, int p)
{
    std::vector<double> d (static_cast<size_t> (k));
    for (int j = 0; j < k; ++j)
    {
        const double diagonal = std::fabs (g[size_t (j) * size_t (k) + size_t (j)]);
        if (! (diagonal > 0.0) || std::isinf (diagonal))
            return false; // a column of zeros (or of no number) determines nothing
        d[size_t (j)] = 1.0 / std::sqrt (diagonal);
    }
    for (int i = 0; i < k; ++i)
    {
        for (int j = 0; j < k; ++j)
            g[size_t (i) * size_t (k) + size_t (j)] *= d[size_t (i)] * d[size_t (j)];
        for (int c = 0; c < p; ++c)
            r[size_t (i) * size_t (p) + size_t (c)] *= d[size_t (i)];
    }
    const double tolerance = double (k) * FLT_EPSILON * double (k) * FLT_EPSILON;
    std::vector<int> perm (static_cast<size_t> (k));
    if (detail::luDecompose (g.data(), k, perm.data(), tolerance).singular)
        return false;
    detail::luSubstitute (g.data(), perm.data(), k, r.data(), p);
    for (int i = 0; i < k; ++i)
        for (int c = 0; c < p; ++c)
            r[size_t (i) * size_t (p) + size_t (c)] *= d[size_t (i)];
    return true;
}

/** Mean in double, refined by the mean of the deviations from it (two passes). */
template <typename Value>
double meanOf (int n, Value&& value)
{
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total += value (i);
    const double first = total / double (n);
    double correction = 0.0;
    for (int i = 0; i < n; ++i)
        correction += value (i) - first;
    return first + correction / double (n);
}
} // namespace

//==============================================================================
cpx BlockOps::linreg (float* b, const float* x, float* y, int n, int m, float* stats, float* se, float* cache)
{
    if (! holds (n >= 1 && m >= 0))
        return { 0.0f, 0.0f };

    const int k = m + 1;
    const size_t kk = size_t (k) * size_t (k);
    auto column = [x, n] (int j) { return x + size_t (j) * size_t (n); };

    // The fit is solved in double on the predictors centred on their means: the slopes from the
    // centred cross products C and c = sum (x_j - mean_j)(y - mean_y), the intercept from the means.
    // The plain normal matrix X^T X holds the means' squares beside the spread, so at an offset of
    // a thousand times the spread float cancels the slope away; centred, nothing cancels.
    const double meanY = meanOf (n, [y] (int i) { return double (y[i]); });
    double totalSquares = 0.0;
    for (int i = 0; i < n; ++i)
        totalSquares += (double (y[i]) - meanY) * (double (y[i]) - meanY);

    std::vector<double> means (static_cast<size_t> (m)), centred (size_t (m) * size_t (m)), rhs (size_t (m) * size_t (m + 2));
    double count = double (n), responseMean = meanY;
    auto cross = [&centred, m] (int j, int l) -> double& { return centred[size_t (j) * size_t (m) + size_t (l)]; };
    auto right = [&rhs, m] (int j, int c) -> double& { return rhs[size_t (j) * size_t (m + 2) + size_t (c)]; };

    if (cache != nullptr && cache[0] > 0.0f)
    {
        // The cached normal matrix stands for the predictors (whatever x holds now); its centred
        // form follows from its first row: C = N_sub - s s^T / N00 with s the predictor sums.
        const auto normal = [cache, k] (int row, int col) { return double (cache[size_t (row) * size_t (k) + size_t (col)]); };
        count = normal (0, 0);
        double sumY = 0.0;
        for (int i = 0; i < n; ++i)
            sumY += double (y[i]);
        responseMean = sumY / count;
        for (int j = 0; j < m; ++j)
        {
            means[size_t (j)] = normal (0, j + 1) / count;
            const float* xj = column (j);
            double product = 0.0;
            for (int i = 0; i < n; ++i)
                product += double (xj[i]) * double (y[i]);
            right (j, 0) = product - normal (0, j + 1) * responseMean;
            for (int l = 0; l < m; ++l)
                cross (j, l) = normal (j + 1, l + 1) - normal (0, j + 1) * means[size_t (l)];
        }
    }
    else
    {
        for (int j = 0; j < m; ++j)
        {
            const float* xj = column (j);
            means[size_t (j)] = meanOf (n, [xj] (int i) { return double (xj[i]); });
        }
        for (int j = 0; j < m; ++j)
        {
            const float* xj = column (j);
            const double mj = means[size_t (j)];
            double product = 0.0;
            for (int i = 0; i < n; ++i)
                product += (double (xj[i]) - mj) * (double (y[i]) - meanY);
            right (j, 0) = product;
            for (int l = j; l < m; ++l)
            {
                const float* xl = column (l);
                const double ml = means[size_t (l)];
                double sum = 0.0;
                for (int i = 0; i < n; ++i)
                    sum += (double (xj[i]) - mj) * (double (xl[i]) - ml);
                cross (j, l) = cross (l, j) = sum;
            }
        }
        if (cache != nullptr)
        {
            std::vector<float> normal (kk);
            normalMatrix (normal.data(), x, n, m);
            std::memcpy (cache, normal.data(), sizeof (float) * kk);
        }
    }

    // Right-hand sides: c, and for the standard errors the means and the identity (C^-1 in full).
    const int sides = se != nullptr ? m + 2 : 1;
    std::vector<double> solutions (size_t (m) * size_t (sides));
    for (int j = 0; j < m; ++j)
    {
        solutions[size_t (j) * size_t (sides)] = right (j, 0);
        if (se != nullptr)
        {
            solutions[size_t (j) * size_t (sides) + 1] = means[size_t (j)];
            for (int l = 0; l < m; ++l)
                solutions[size_t (j) * size_t (sides) + 2 + size_t (l)] = j == l ? 1.0 : 0.0;
        }
    }
    const bool regular = m == 0 || solveScaled (centred, solutions, m, sides);

    std::vector<double> coefficients (static_cast<size_t> (k), 0.0);
    std::vector<double> inverseDiagonal (static_cast<size_t> (k), 0.0);
    if (regular)
    {
        coefficients[0] = responseMean;
        for (int j = 0; j < m; ++j)
        {
            const double slope = solutions[size_t (j) * size_t (sides)];
            coefficients[size_t (j) + 1] = slope;
            coefficients[0] -= slope * means[size_t (j)];
        }
        if (se != nullptr)
        {
            // (X^T X)^-1: 1/N00 + mean^T C^-1 mean for the intercept, C^-1 on the diagonal for the
            // slopes.
            inverseDiagonal[0] = 1.0 / count;
            for (int j = 0; j < m; ++j)
            {
                inverseDiagonal[0] += means[size_t (j)] * solutions[size_t (j) * size_t (sides) + 1];
                inverseDiagonal[size_t (j) + 1] = solutions[size_t (j) * size_t (sides) + 2 + size_t (j)];
            }
        }
    }
    for (int j = 0; j < k; ++j)
        b[j] = float (coefficients[size_t (j)]);

    // Residuals from the double coefficients, so that their rounding to float does not show.
    for (int i = 0; i < n; ++i)
    {
        double fitted = coefficients[0];
        for (int j = 0; j < m; ++j)
            fitted += coefficients[size_t (j) + 1] * double (column (j)[i]);
        y[i] = float (double (y[i]) - fitted);
    }
    const double residualMean = meanOf (n, [y] (int i) { return double (y[i]); });
    double residualSquares = 0.0;
    for (int i = 0; i < n; ++i)
        residualSquares += (double (y[i]) - residualMean) * (double (y[i]) - residualMean);
    const double responseVariance = n > 1 ? totalSquares / double (n - 1) : 0.0;
    const double residualVariance = n > 1 ? residualSquares / double (n - 1) : 0.0;

    // a is the ratio of residual to total sum of squares, so 1 - a is R^2.
    float a = 0.0f;
    cpx result { 1.0f, perfectFitInformation };
    if (float (responseVariance) > FLT_MIN)
    {
        a = std::max (float (residualSquares / totalSquares), FLT_MIN);
        result = { 1.0f - a, -std::log (a) - 2.0f * float (k) / float (n) };
    }

    const bool residualFreedom = n > k;
    if (se != nullptr)
    {
        for (int i = 0; i < k; ++i)
            se[i] = residualFreedom ? float (std::sqrt (inverseDiagonal[size_t (i)] * double (n - 1) / double (n - k) * residualVariance)) : 0.0f;
    }

    if (stats != nullptr)
    {
        const float nu1 = float (m);
        const float nu2 = float (n - k);
        if (m < 1 || ! residualFreedom)
        {
            // Nothing to test (no predictor) or nothing to test against (no residual freedom).
            stats[0] = 1.0f;
            stats[1] = 0.0f;
        }
        else if (n <= 999999)
        {
            stats[1] = (1.0f - a) * nu2 / std::max (a * nu1, nu2 * FLT_MIN);
            stats[0] = SpecialMath::rbeta (a, nu2 * 0.5f, nu1 * 0.5f);
        }
        else if (a > 1.0e-6f)
        {
            // For very large nu2 the F tail is close to a gamma tail.
            const float f = (1.0f - a) * nu2 / (a * nu1);
            stats[1] = f;
            const float half1 = nu1 * 0.5f;
            stats[0] = 1.0f - SpecialMath::rgamma (half1, f * half1 * (half1 + nu2 - 1.0f + nu1 * f / 6.0f)
                                                              / (2.0f * nu1 * f / 3.0f + nu2));
        }
        else
        {
            stats[0] = 0.0f;
            stats[1] = FLT_MAX;
        }
    }
    return result;
}

void BlockOps::polyfit (float* a, int order, int n, const float* x, float* y, const float* w)
{
    if (! holds (order >= 0 && n >= 1))
        return;

    // The abscissa is centred on the middle of its range and scaled into [-1, 1], and the fit is
    // made in the Chebyshev polynomials of that variable, in double: their Gram matrix is close to
    // diagonal for any spread of points, where the moments of the plain powers form a Hankel matrix
    // whose condition grows like 10^order and, with the abscissa only scaled, collapses far from 0
    // (x in [5, 15]: the powers are nearly parallel). Only the result is turned into powers of x.
    double lowest = double (x[0]), highest = double (x[0]);
    for (int i = 1; i < n; ++i)
    {
        lowest = std::min (lowest, double (x[i]));
        highest = std::max (highest, double (x[i]));
    }
    const double centre = 0.5 * (lowest + highest);
    double halfWidth = 0.5 * (highest - lowest);
    if (! (halfWidth > 0.0) || std::isinf (halfWidth))
        halfWidth = 1.0; // one abscissa (only a constant can be fitted), or nothing to scale by
    auto scaled = [x, centre, halfWidth] (int i) { return (double (x[i]) - centre) / halfWidth; };

    // Weighted moments M[l] = sum w T_l(u) up to 2 order, and R[l] = sum w y T_l(u): the Gram
    // matrix follows from T_j T_l = (T_{j+l} + T_{|j-l|}) / 2.
    const int k = order + 1;
    std::vector<double> moments (size_t (2 * order + 1), 0.0), solution (static_cast<size_t> (k), 0.0);
    for (int i = 0; i < n; ++i)
    {
        const double u = scaled (i), weight = w != nullptr ? double (w[i]) : 1.0;
        double previous = 1.0, present = u;
        for (int l = 0; l <= 2 * order; ++l)
        {
            const double t = l == 0 ? 1.0 : present;
            moments[size_t (l)] += weight * t;
            if (l <= order)
                solution[size_t (l)] += weight * double (y[i]) * t;
            if (l > 0)
            {
                const double next = 2.0 * u * present - previous;
                previous = present;
                present = next;
            }
        }
    }
    std::vector<double> gram (size_t (k) * size_t (k));
    for (int row = 0; row < k; ++row)
        for (int col = 0; col < k; ++col)
            gram[size_t (row) * size_t (k) + size_t (col)] = 0.5 * (moments[size_t (row + col)] + moments[size_t (std::abs (row - col))]);
    if (! solveScaled (gram, solution, k, 1))
    {
        set (a, 0.0f, k);
        return;
    }

    // Residuals from the Chebyshev form (Clenshaw's recurrence), in double.
    for (int i = 0; i < n; ++i)
    {
        const double u = scaled (i);
        double upper = 0.0, lower = 0.0;
        for (int l = order; l >= 1; --l)
        {
            const double next = 2.0 * u * upper - lower + solution[size_t (l)];
            lower = upper;
            upper = next;
        }
        y[i] = float (double (y[i]) - (u * upper - lower + solution[0]));
    }

    // Chebyshev series to powers of u, then u = (x - centre)/halfWidth to powers of x.
    std::vector<double> powers (static_cast<size_t> (k), 0.0), previous (static_cast<size_t> (k), 0.0), present (static_cast<size_t> (k), 0.0);
    previous[0] = 1.0; // T_0
    powers[0] = solution[0];
    if (order >= 1)
    {
        present[1] = 1.0; // T_1
        for (int l = 1; l <= order; ++l)
        {
            for (int p = 0; p <= l; ++p)
                powers[size_t (p)] += solution[size_t (l)] * present[size_t (p)];
            if (l == order)
                break;
            // T_{l+1} = 2 u T_l - T_{l-1}
            std::vector<double> next (static_cast<size_t> (k), 0.0);
            for (int p = 0; p <= l; ++p)
                next[size_t (p) + 1] += 2.0 * present[size_t (p)];
            for (int p = 0; p < l; ++p)
                next[size_t (p)] -= previous[size_t (p)];
            previous.swap (present);
            present.swap (next);
        }
    }
    double factor = 1.0;
    for (int p = 1; p <= order; ++p)
    {
        factor /= halfWidth;
        powers[size_t (p)] *= factor;
    }
    // Taylor shift: q(x - centre) expanded in powers of x.
    for (int i = 0; i < order; ++i)
        for (int j = order - 1; j >= i; --j)
            powers[size_t (j)] -= centre * powers[size_t (j) + 1];
    for (int p = 0; p <= order; ++p)
        a[p] = float (powers[size_t (p)]);
}
} // namespace sigdsp
