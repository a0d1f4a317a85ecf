#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// Least squares through the normal equations: multiple linear regression with its error estimates
// and overall F test, and weighted polynomial fitting on an abscissa scaled into [-1, 1]. Both
// overwrite the response with the residuals.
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
} // namespace

//==============================================================================
cpx BlockOps::linreg (float* b, const float* x, float* y, int n, int m, float* stats, float* se, float* cache)
{
    if (! holds (n >= 1 && m >= 0))
        return { 0.0f, 0.0f };

    const int k = m + 1;
    const size_t kk = size_t (k) * size_t (k);

    std::vector<float> r (static_cast<size_t> (k));
    r[0] = sum (y, n);
    for (int j = 0; j < m; ++j)
        r[size_t (j) + 1] = dotp (x + size_t (j) * size_t (n), y, n);

    // A cache whose first entry is positive holds the normal matrix of an earlier call.
    std::vector<float> normal (kk);
    if (cache != nullptr && cache[0] > 0.0f)
        std::memcpy (normal.data(), cache, sizeof (float) * kk);
    else
    {
        normalMatrix (normal.data(), x, n, m);
        if (cache != nullptr)
            std::memcpy (cache, normal.data(), sizeof (float) * kk);
    }

    if (se != nullptr)
    {
        std::vector<float> inverse (kk);
        mident (inverse.data(), k);
        if (minvmulm (inverse.data(), normal.data(), k, k) == 0.0f)
        {
            set (se, 0.0f, k);
            set (b, 0.0f, k);
        }
        else
        {
            for (int i = 0; i < k; ++i)
                se[i] = inverse[size_t (i) * size_t (k) + size_t (i)];
            mmulv (b, inverse.data(), r.data(), k, k);
        }
    }
    else if (minvmulm (r.data(), normal.data(), k, 1) != 0.0f)
        copy (b, r.data(), k);
    else
        set (b, 0.0f, k);

    const float responseVariance = var (y, n);
    sub (y, b[0], n);
    for (int j = 0; j < m; ++j)
        mac (y, x + size_t (j) * size_t (n), -b[j + 1], n);
    const float residualVariance = var (y, n);

    // a is the ratio of residual to total sum of squares, so 1 - a is R^2.
    float a = 0.0f;
    cpx result { 1.0f, perfectFitInformation };
    if (responseVariance > FLT_MIN)
    {
        a = std::max (residualVariance / responseVariance, FLT_MIN);
        result = { 1.0f - a, -std::log (a) - 2.0f * float (k) / float (n) };
    }

    const bool residualFreedom = n > k;
    if (se != nullptr)
    {
        for (int i = 0; i < k; ++i)
            se[i] = residualFreedom ? std::sqrt (se[i] * float (n - 1) / float (n - k) * residualVariance) : 0.0f;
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

    // The abscissa is scaled into [-1, 1] so the moments stay usable in float. An all-zero abscissa
    // has nothing to scale; it is left as it is (only a constant can then be fitted).
    float t = 0.0f;
    for (int i = 0; i < n; ++i)
        t = std::max (t, std::fabs (x[i]));
    if (! (t > 0.0f) || std::isinf (t))
        t = 1.0f;
    const float reciprocal = 1.0f / t;
    std::vector<float> u (x, x + n);
    mul (u.data(), reciprocal, n);

    std::vector<float> v (size_t (n), 1.0f);
    if (w != nullptr)
        std::memcpy (v.data(), w, sizeof (float) * size_t (n));

    const int k = order + 1;
    std::vector<float> moments (size_t (2 * order + 1));
    for (int l = 0; l <= order; ++l)
    {
        moments[size_t (l)] = sum (v.data(), n);
        a[l] = dotp (v.data(), y, n);
        mul (v.data(), u.data(), n);
    }
    for (int l = order + 1; l <= 2 * order; ++l)
    {
        moments[size_t (l)] = sum (v.data(), n);
        mul (v.data(), u.data(), n);
    }

    std::vector<float> hankel (size_t (k) * size_t (k));
    for (int row = 0; row < k; ++row)
        for (int column = 0; column < k; ++column)
            hankel[size_t (row) * size_t (k) + size_t (column)] = moments[size_t (row + column)];
    if (minvmulm (a, hankel.data(), k, 1) == 0.0f)
        set (a, 0.0f, k);
    SpecialMath::scalepoly (a, reciprocal, order);

    for (int i = 0; i < n; ++i)
    {
        float value = a[order];
        for (int l = order - 1; l >= 0; --l)
            value = value * x[i] + a[l];
        y[i] -= value;
    }
}
} // namespace sigdsp
