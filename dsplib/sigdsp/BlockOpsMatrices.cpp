/*
 * Each matrix is a flat array owned by the caller, with element (i, j) at i * columns + j. The
 * determinant and solving functions all factor through luDecompose with the same size-scaled
 * tolerance; lu does so in the caller's array, while mdet and minvmulm factor a heap copy so that
 * a keeps its values. The remaining functions are plain loops that either update their first
 * argument in place or fill a separate output, which must then not overlap the inputs.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/LinearSolve.h"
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

// Doubles as a row offset, since i full rows precede row i: row 2 of a 3-column matrix starts at
// 6. Both casts come before the product, so it is not formed in int.
inline size_t elements (int rows, int columns) noexcept
{
    return size_t (rows) * size_t (columns);
}

/** Singularity threshold of the float decompositions: a pivot no larger than n float epsilons of its
    row's norm. */
double floatTolerance (int n) noexcept
{
    // Grows with the size because rounding errors accumulate over more terms: n = 4 gives about
    // 4.8e-7.
    return double (n) * FLT_EPSILON;
}
} // namespace

//==============================================================================
float BlockOps::lu (float* a, int n, int* perm)
{
    if (! holds (n >= 0))
        return 0.0f;
    return float (detail::luDecompose (a, n, perm, floatTolerance (n)).determinant);
}

// No permutation is requested, because only the determinant leaves this function.
float BlockOps::mdet (const float* a, int n)
{
    if (! holds (n >= 0))
        return 0.0f;
    const std::unique_ptr<float[]> copy (new float[elements (n, n)]);
    std::copy (a, a + elements (n, n), copy.get());
    return float (detail::luDecompose (copy.get(), n, nullptr, floatTolerance (n)).determinant);
}

// Solves a * x = b for the p columns of b and overwrites b with x, without forming the inverse. A
// singular a returns 0 before the substitution, so b is left as it was.
float BlockOps::minvmulm (float* b, const float* a, int n, int p)
{
    if (! holds (n >= 0 && p >= 0))
        return 0.0f;
    const std::unique_ptr<float[]> lu (new float[elements (n, n)]);
    // Keeps at least one entry even for n = 0.
    const std::unique_ptr<int[]> perm (new int[size_t (std::max (n, 1))]);
    std::copy (a, a + elements (n, n), lu.get());
    const detail::LuOutcome result = detail::luDecompose (lu.get(), n, perm.get(), floatTolerance (n));
    if (result.singular)
        return 0.0f;
    detail::luSubstitute (lu.get(), perm.get(), n, b, p);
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
    // A square matrix needs no scratch memory. Only pairs above the diagonal are visited; running
    // j over the whole row would swap each pair twice and restore the original.
    if (m == n)
    {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                std::swap (a[elements (i, n) + size_t (j)], a[elements (j, n) + size_t (i)]);
        return;
    }
    // The new row length is m, so writing straight into a would destroy unread elements. In a 2 x
    // 3 matrix, element (0, 2) moves from index 2 to index 4.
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
    // The count is formed in 64 bits, and the m > 0 test rejects two negative dimensions, whose
    // product would look valid: -2 * -3 = 6.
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

// y must not overlap x, because y[i] is stored before later rows read x again.
void BlockOps::mmulv (float* y, const float* a, const float* x, int m, int n)
{
    if (! holds (m >= 0))
        return;
    for (int i = 0; i < m; ++i)
    {
        // A negative n is clamped because its cast to size_t would give a huge offset; the outputs
        // are then 0.
        const float* row = a + elements (i, std::max (n, 0));
        float sum = 0.0f;
        for (int j = 0; j < n; ++j)
            sum += row[j] * x[j];
        y[i] = sum;
    }
}

// Multiplies the transpose of a by x without building it: x has m entries and y has n. y is
// cleared first, so it must not share storage with x or a.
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

// a is m x n, b is n x p and d is m x p. Each row of d is zeroed before the inputs for it are
// read, so d must not overlap a or b. With n = 0 the result is all zeros.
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
