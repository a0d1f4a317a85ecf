#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

// Dense LU decomposition and substitution shared by the matrix functions (in float) and the
// least-squares fits (in double). Internal to the library.
namespace sigdsp::detail
{
struct LuOutcome
{
    double determinant = 1.0;
    bool singular = false;
};

/** Crout's LU decomposition of the n x n row-major matrix a in place, with scaled partial pivoting.

    Each row's scale is its squared Euclidean norm as given, summed in double from squares formed in
    double: a float squared is exact there and can neither overflow nor underflow, so rows of any
    float magnitude keep their scale.

    The pivot of column j is the candidate with the largest a[i][j]^2 / scale[i] (by
    cross-multiplication, the later row on a tie, the first candidate always taken). A pivot no
    larger than `tolerance` times its row's norm means the row is, to that precision, a combination
    of the rows before it: the decomposition stops and reports the matrix as singular. This test does
    not depend on the magnitude of the matrix, so a small but regular matrix (0.01 I of order 20,
    determinant 1e-40) is decomposed in full; the running determinant is kept in double for the same
    reason and only reported.

    Arithmetic on the entries is in T. perm (n entries, may be null) receives the row exchanged with
    row j at step j. */
template <typename T>
LuOutcome luDecompose (T* a, int n, int* perm, double tolerance)
{
    LuOutcome result;
    if (n <= 0)
        return result;

    const auto size = std::size_t (n);
    auto at = [a, size] (int row, int column) -> T& { return a[std::size_t (row) * size + std::size_t (column)]; };

    const std::unique_ptr<double[]> scale (new double[size]);
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += double (at (i, k)) * double (at (i, k));
        scale[std::size_t (i)] = sum;
    }
    const double toleranceSquared = tolerance * tolerance;

    for (int j = 0; j < n; ++j)
    {
        for (int i = 1; i < j; ++i)
        {
            T v = at (i, j);
            for (int k = 0; k < i; ++k)
                v -= at (i, k) * at (k, j);
            at (i, j) = v;
        }

        int pivotRow = j;
        double bestScale = 0.0, bestSquare = 0.0;
        for (int i = j; i < n; ++i)
        {
            T v = at (i, j);
            for (int k = 0; k < j; ++k)
                v -= at (i, k) * at (k, j);
            at (i, j) = v;
            const double square = double (v) * double (v);
            if (bestScale * square >= bestSquare * scale[std::size_t (i)])
            {
                pivotRow = i;
                bestScale = scale[std::size_t (i)];
                bestSquare = square;
            }
        }

        if (perm != nullptr)
            perm[j] = pivotRow;
        const double pivotScale = scale[std::size_t (pivotRow)];
        if (pivotRow != j)
        {
            scale[std::size_t (pivotRow)] = scale[std::size_t (j)];
            std::swap_ranges (&at (j, 0), &at (j, 0) + size, &at (pivotRow, 0));
            result.determinant = -result.determinant;
        }

        const T pivot = at (j, j);
        const double pivotSquare = double (pivot) * double (pivot);
        if (! (pivotSquare > toleranceSquared * pivotScale)) // also a NaN pivot
        {
            result.singular = true;
            result.determinant = 0.0;
            return result;
        }
        result.determinant *= double (pivot);

        if (j < n - 1)
        {
            const T reciprocal = T (1) / pivot;
            for (int i = j + 1; i < n; ++i)
                at (i, j) *= reciprocal;
        }
    }
    return result;
}

/** b <- A^-1 b for the n x p matrix b, from the factors and exchanges of luDecompose. */
template <typename T>
void luSubstitute (const T* lu, const int* perm, int n, T* b, int p)
{
    const auto size = std::size_t (n), columns = std::size_t (p);
    auto factor = [lu, size] (int row, int column) { return lu[std::size_t (row) * size + std::size_t (column)]; };
    auto rhs = [b, columns] (int row, int column) -> T& { return b[std::size_t (row) * columns + std::size_t (column)]; };

    // Forward substitution with L (unit diagonal), applying the row exchanges as it goes.
    for (int i = 0; i < n; ++i)
    {
        const int exchanged = perm[i];
        for (int j = 0; j < p; ++j)
        {
            const T t = rhs (exchanged, j);
            rhs (exchanged, j) = rhs (i, j);
            T v = t;
            for (int k = 0; k < i; ++k)
                v -= factor (i, k) * rhs (k, j);
            rhs (i, j) = v;
        }
    }
    // Back substitution with U.
    for (int i = n - 1; i >= 0; --i)
    {
        const T reciprocal = T (1) / factor (i, i);
        for (int j = 0; j < p; ++j)
        {
            T v = rhs (i, j);
            for (int k = i + 1; k < n; ++k)
                v -= factor (i, k) * rhs (k, j);
            rhs (i, j) = reciprocal * v;
        }
    }
}
} // namespace sigdsp::detail
