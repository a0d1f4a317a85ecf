#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/BlockedSum.h"
#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

// Dense row-major matrices in single precision: LU decomposition (Crout, scaled partial pivoting),
// determinants, solving with several right-hand sides, and the element-wise and product helpers.
namespace sigdsp
{
namespace
{
using contract::holds;

inline size_t elements (int rows, int columns) noexcept
{
    return size_t (rows) * size_t (columns);
}

struct Decomposition
{
    double determinant = 1.0;
    bool singular = false;
};

/** The LU decomposition shared by lu, mdet and minvmulm.

    Singularity is decided per pivot against the scale of its own row (the Euclidean norm of the
    row as given): a pivot no larger than n float epsilons of that norm means the row is, to the
    precision of the data, a combination of the rows before it. This is independent of the
    magnitude of the matrix, so a small but regular matrix (0.01 I of order 20, whose determinant
    1e-40 lies below the smallest normal float) is decomposed in full. The running determinant is
    kept in double for the same reason and only reported. */
Decomposition decompose (float* a, int n, int* perm)
{
    Decomposition result;
    if (n == 0)
        return result;

    // Squared row norms, summed like energy (blocks of 8 in float, block sums in double) but kept
    // in double so that neither tiny nor huge rows lose their scale.
    const std::unique_ptr<double[]> scale (new double[size_t (n)]);
    for (int i = 0; i < n; ++i)
    {
        const float* row = a + elements (i, n);
        scale[size_t (i)] = detail::blockedSum<8> (n, [row] (long long k) { return row[k] * row[k]; });
    }
    const double tolerance = double (n) * FLT_EPSILON;
    const double toleranceSquared = tolerance * tolerance;

    auto at = [a, n] (int row, int column) -> float& { return a[elements (row, n) + size_t (column)]; };

    for (int j = 0; j < n; ++j)
    {
        for (int i = 1; i < j; ++i)
        {
            float v = at (i, j);
            for (int k = 0; k < i; ++k)
                v -= at (i, k) * at (k, j);
            at (i, j) = v;
        }

        // Pivot search by cross-multiplication: the largest a[i][j]^2 / scale[i], the later row on
        // a tie, the first candidate always taken.
        int pivotRow = j;
        double bestScale = 0.0, bestSquare = 0.0;
        for (int i = j; i < n; ++i)
        {
            float v = at (i, j);
            for (int k = 0; k < j; ++k)
                v -= at (i, k) * at (k, j);
            at (i, j) = v;
            const double square = double (v) * double (v);
            if (bestScale * square >= bestSquare * scale[size_t (i)])
            {
                pivotRow = i;
                bestScale = scale[size_t (i)];
                bestSquare = square;
            }
        }

        if (perm != nullptr)
            perm[j] = pivotRow;
        const double pivotScale = scale[size_t (pivotRow)];
        if (pivotRow != j)
        {
            scale[size_t (pivotRow)] = scale[size_t (j)];
            std::swap_ranges (a + elements (j, n), a + elements (j + 1, n), a + elements (pivotRow, n));
            result.determinant = -result.determinant;
        }

        const float pivot = at (j, j);
        const double pivotSquare = double (pivot) * double (pivot);
        if (! (pivotSquare > toleranceSquared * pivotScale)) // also a NaN pivot
        {
            result.singular = true;
            result.determinant = 0.0;
            return result;
        }
        result.determinant *= pivot;

        if (j < n - 1)
        {
            const float reciprocal = 1.0f / pivot;
            for (int i = j + 1; i < n; ++i)
                at (i, j) *= reciprocal;
        }
    }
    return result;
}
} // namespace

//==============================================================================
float BlockOps::lu (float* a, int n, int* perm)
{
    if (! holds (n >= 0))
        return 0.0f;
    return float (decompose (a, n, perm).determinant);
}

float BlockOps::mdet (const float* a, int n)
{
    if (! holds (n >= 0))
        return 0.0f;
    const std::unique_ptr<float[]> copy (new float[elements (n, n)]);
    std::copy (a, a + elements (n, n), copy.get());
    return float (decompose (copy.get(), n, nullptr).determinant);
}

float BlockOps::minvmulm (float* b, const float* a, int n, int p)
{
    if (! holds (n >= 0 && p >= 0))
        return 0.0f;
    const std::unique_ptr<float[]> lu (new float[elements (n, n)]);
    const std::unique_ptr<int[]> perm (new int[size_t (std::max (n, 1))]);
    std::copy (a, a + elements (n, n), lu.get());
    const Decomposition result = decompose (lu.get(), n, perm.get());
    if (result.singular)
        return 0.0f;

    auto factor = [&lu, n] (int row, int column) { return lu[elements (row, n) + size_t (column)]; };
    auto rhs = [b, p] (int row, int column) -> float& { return b[elements (row, p) + size_t (column)]; };

    // Forward substitution with L (unit diagonal), applying the row exchanges as it goes.
    for (int i = 0; i < n; ++i)
    {
        const int exchanged = perm[size_t (i)];
        for (int j = 0; j < p; ++j)
        {
            const float t = rhs (exchanged, j);
            rhs (exchanged, j) = rhs (i, j);
            float v = t;
            for (int k = 0; k < i; ++k)
                v -= factor (i, k) * rhs (k, j);
            rhs (i, j) = v;
        }
    }
    // Back substitution with U.
    for (int i = n - 1; i >= 0; --i)
    {
        const float reciprocal = 1.0f / factor (i, i);
        for (int j = 0; j < p; ++j)
        {
            float v = rhs (i, j);
            for (int k = i + 1; k < n; ++k)
                v -= factor (i, k) * rhs (k, j);
            rhs (i, j) = reciprocal * v;
        }
    }
    return float (result.determinant);
}

float BlockOps::mtrace (const float* a, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += a[elements (i, n) + size_t (i)];
    return sum;
}

void BlockOps::mxpose (float* a, int m, int n)
{
    if (! holds (m >= 0 && n >= 0) || m == 0 || n == 0)
        return;
    if (m == n)
    {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                std::swap (a[elements (i, n) + size_t (j)], a[elements (j, n) + size_t (i)]);
        return;
    }
    const std::unique_ptr<float[]> t (new float[elements (m, n)]);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            t[elements (j, m) + size_t (i)] = a[elements (i, n) + size_t (j)];
    std::copy (t.get(), t.get() + elements (m, n), a);
}

void BlockOps::mident (float* a, int n)
{
    if (! holds (n >= 0))
        return;
    std::fill (a, a + elements (n, n), 0.0f);
    for (int i = 0; i < n; ++i)
        a[elements (i, n) + size_t (i)] = 1.0f;
}

void BlockOps::mmul (float* a, float s, int m, int n)
{
    const long long count = static_cast<long long> (m) * n;
    for (long long i = 0; i < count && m > 0; ++i)
        a[i] *= s;
}

void BlockOps::madd (float* a, const float* b, int m, int n)
{
    const long long count = static_cast<long long> (m) * n;
    for (long long i = 0; i < count && m > 0; ++i)
        a[i] += b[i];
}

void BlockOps::msub (float* a, const float* b, int m, int n)
{
    const long long count = static_cast<long long> (m) * n;
    for (long long i = 0; i < count && m > 0; ++i)
        a[i] -= b[i];
}

void BlockOps::mmulv (float* y, const float* a, const float* x, int m, int n)
{
    if (! holds (m >= 0))
        return;
    for (int i = 0; i < m; ++i)
    {
        const float* row = a + elements (i, std::max (n, 0));
        float sum = 0.0f;
        for (int j = 0; j < n; ++j)
            sum += row[j] * x[j];
        y[i] = sum;
    }
}

void BlockOps::mtmulv (float* y, const float* a, const float* x, int m, int n)
{
    if (! holds (n >= 0))
        return;
    std::fill (y, y + n, 0.0f);
    // Row by row, so every output sums its terms in ascending row order over contiguous rows.
    for (int i = 0; i < m; ++i)
    {
        const float* row = a + elements (i, n);
        const float xi = x[i];
        for (int j = 0; j < n; ++j)
            y[j] += row[j] * xi;
    }
}

void BlockOps::mmulm (float* d, const float* a, const float* b, int m, int n, int p)
{
    if (! holds (m >= 0 && n >= 0 && p >= 0))
        return;
    // d[i][k] = sum over ascending j of a[i][j] b[j][k], one float accumulator per output (the
    // order of the column-by-column product), formed along contiguous rows of b and d.
    for (int i = 0; i < m; ++i)
    {
        float* out = d + elements (i, p);
        std::fill (out, out + p, 0.0f);
        const float* row = a + elements (i, n);
        for (int j = 0; j < n; ++j)
        {
            const float aij = row[j];
            const float* bRow = b + elements (j, p);
            for (int k = 0; k < p; ++k)
                out[k] += aij * bRow[k];
        }
    }
}
} // namespace sigdsp
