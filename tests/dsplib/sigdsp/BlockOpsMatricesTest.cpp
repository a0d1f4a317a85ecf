/*
 * Checks the matrix routines of BlockOps on row-major matrices held in flat float vectors. Small
 * cases are worked by hand; larger ones are compared with an independent elimination and with sums
 * in Real. The solver overwrites its right-hand side and the decomposition overwrites its matrix,
 * so the tests keep the input and pass a copy wherever they need it again. Determinants from the
 * solver, the decomposition and the plain determinant routine are also held against one another.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace BlockOpsMatricesTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;
using sigdsp::reference::Real;

namespace
{
using Matrix = std::vector<float>;

// Used as a right-hand side, the identity makes the solver deliver the inverse matrix.
Matrix identity (int n)
{
    Matrix m (std::size_t (n * n), 0.0f);
    for (int i = 0; i < n; ++i)
        m[std::size_t (i * n + i)] = 1.0f;
    return m;
}

/** Gauss-Jordan elimination with partial pivoting in long double: x = a^-1 b and det(a). */
std::vector<Real> solveReference (const Matrix& a, const Matrix& b, int n, int p, Real& determinant)
{
    // Both sides are copied to Real, and every row operation on m is repeated on x, so the system
    // keeps its solution throughout.
    std::vector<Real> m (a.begin(), a.end()), x (b.begin(), b.end());
    determinant = 1;
    for (int j = 0; j < n; ++j)
    {
        // The entry of largest magnitude on or below the diagonal becomes the pivot, which keeps
        // the elimination factors small and avoids a zero divisor while the matrix is regular.
        int pivot = j;
        for (int i = j + 1; i < n; ++i)
            if (std::fabs (m[std::size_t (i * n + j)]) > std::fabs (m[std::size_t (pivot * n + j)]))
                pivot = i;
        if (pivot != j)
        {
            for (int k = 0; k < n; ++k)
                std::swap (m[std::size_t (j * n + k)], m[std::size_t (pivot * n + k)]);
            for (int k = 0; k < p; ++k)
                std::swap (x[std::size_t (j * p + k)], x[std::size_t (pivot * p + k)]);
            // Exchanging two rows flips the sign of the determinant. The eliminations further down
            // leave it unchanged, so the signed product of the pivots is the result.
            determinant = -determinant;
        }
        // The matrix must be regular: a zero here would be used as a divisor below.
        const Real diagonal = m[std::size_t (j * n + j)];
        determinant *= diagonal;
        // Rows above the diagonal are cleared as well as those below, leaving a diagonal matrix
        // that needs no back substitution.
        for (int i = 0; i < n; ++i)
        {
            if (i == j)
                continue;
            // The factor has to be taken before the row is updated, because the update clears the
            // very entry it is read from.
            const Real factor = m[std::size_t (i * n + j)] / diagonal;
            for (int k = 0; k < n; ++k)
                m[std::size_t (i * n + k)] -= factor * m[std::size_t (j * n + k)];
            for (int k = 0; k < p; ++k)
                x[std::size_t (i * p + k)] -= factor * x[std::size_t (j * p + k)];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < p; ++k)
            x[std::size_t (i * p + k)] /= m[std::size_t (i * n + i)];
    return x;
}

/** A well-conditioned random matrix: random entries plus a dominant diagonal. */
Matrix wellConditioned (int n, std::uint32_t seed)
{
    // If the random entries lie in [-1, 1], a diagonal raised by n is at least n - 1, as much as
    // the other entries of its row can add up to.
    auto m = randomValues<float> (std::size_t (n * n), seed);
    for (int i = 0; i < n; ++i)
        m[std::size_t (i * n + i)] += float (n);
    return m;
}
} // namespace

//==============================================================================
TEST (BlockOpsMatrices, DecompositionWorkedExamples)
{
    // A zero in the leading place forces an exchange. The determinant is taken first because lu
    // replaces the matrix by its factors, here the identity. perm[j] names the row exchanged with
    // row j at step j, so { 1, 1 } means one real exchange followed by none.
    Matrix exchange { 0, 1, 1, 0 };
    int perm[2] = { -1, -1 };
    EXPECT_EQ (BlockOps::mdet (exchange.data(), 2), -1.0f);
    EXPECT_EQ (BlockOps::lu (exchange.data(), 2, perm), -1.0f);
    EXPECT_EQ (perm[0], 1);
    EXPECT_EQ (perm[1], 1);
    EXPECT_EQ (exchange, (Matrix { 1, 0, 0, 1 }));

    // Equal scales and equal candidates: the later row wins the tie.
    Matrix tie { 2, 1, 2, -1 };
    EXPECT_EQ (BlockOps::lu (tie.data(), 2, perm), -4.0f);
    EXPECT_EQ (perm[0], 1);
    EXPECT_EQ (perm[1], 1);

    // The second row is twice the first, so the matrix is singular.
    const Matrix dependent { 1, 2, 2, 4 };
    EXPECT_EQ (BlockOps::mdet (dependent.data(), 2), 0.0f);

    // The determinant is 4 * 3 - 3 * 6 = -6, and the inverse is { 3, -3, -6, 4 } / -6.
    const Matrix a { 4, 3, 6, 3 };
    auto b = identity (2);
    EXPECT_FLOAT_EQ (BlockOps::minvmulm (b.data(), a.data(), 2, 2), -6.0f);
    EXPECT_FLOAT_EQ (b[0], -0.5f);
    EXPECT_FLOAT_EQ (b[1], 0.5f);
    EXPECT_FLOAT_EQ (b[2], 1.0f);
    EXPECT_FLOAT_EQ (b[3], -2.0f / 3.0f);

    // A singular matrix is reported by the return value 0, and the right-hand side must then be
    // left as it was.
    auto untouched = identity (2);
    EXPECT_EQ (BlockOps::minvmulm (untouched.data(), dependent.data(), 2, 2), 0.0f);
    EXPECT_EQ (untouched, identity (2));

    Matrix zeroRow { 1, 2, 3, 0, 0, 0, 4, 5, 7 };
    EXPECT_EQ (BlockOps::mdet (zeroRow.data(), 3), 0.0f);
    // The empty matrix has determinant 1, the empty product, and null pointers are accepted for
    // it.
    EXPECT_EQ (BlockOps::lu (nullptr, 0, nullptr), 1.0f);
}

TEST (BlockOpsMatrices, SmallRegularMatricesAreNotSingular)
{
    // 0.01 I of order 20 has determinant 1e-40, below the smallest normal float, yet it is as far
    // from singular as a matrix can be; 0.001 I's determinant underflows float altogether.
    for (const float scale : { 0.01f, 0.001f })
    {
        auto a = identity (20);
        BlockOps::mmul (a.data(), scale, 20, 20);
        auto b = identity (20);
        const float det = BlockOps::minvmulm (b.data(), a.data(), 20, 20);
        // The determinant for 0.001 would be 1e-60, which a float cannot hold, so there the
        // solution alone is checked. For 0.01 it is a subnormal number, and the tolerance of 1e-44
        // covers a few of its steps of about 1.4e-45.
        if (scale == 0.01f)
        {
            EXPECT_NEAR (det, 1e-40f, 1e-44f);
        }
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
                ASSERT_NEAR (b[std::size_t (i * 20 + j)], i == j ? 1.0f / scale : 0.0f, 1e-3f) << scale << " " << i << " " << j;
    }

    // Rows of very different magnitudes are judged each against its own scale.
    const Matrix graded { 1e-30f, 2e-30f, 3.0f, 1.0f };
    // Expected is 1e-30 * 1 - 2e-30 * 3 = -5e-30, with a tolerance of one millionth of that.
    EXPECT_NEAR (BlockOps::mdet (graded.data(), 2), 1e-30f - 6e-30f, 5e-36f);
}

TEST (BlockOpsMatrices, SolvesAndDecomposesAgainstAReference)
{
    for (const int n : { 1, 2, 3, 5, 8, 17 })
    {
        const auto a = wellConditioned (n, std::uint32_t (n));
        const auto rhs = randomValues<float> (std::size_t (n * 3), std::uint32_t (n + 50));
        Real determinant;
        const auto expected = solveReference (a, rhs, n, 3, determinant);

        auto b = rhs;
        const float det = BlockOps::minvmulm (b.data(), a.data(), n, 3);
        EXPECT_NEAR (det, double (determinant), 1e-5 * std::fabs (double (determinant))) << n;
        EXPECT_FLOAT_EQ (BlockOps::mdet (a.data(), n), det) << n;
        for (std::size_t i = 0; i < b.size(); ++i)
            ASSERT_NEAR (b[i], double (expected[i]), 2e-6) << n << " " << i;

        // P a = L U, with P the row exchanges in the order of perm.
        auto factors = a;
        std::vector<int> perm (static_cast<std::size_t> (n));
        EXPECT_FLOAT_EQ (BlockOps::lu (factors.data(), n, perm.data()), det);
        // The exchanges are replayed from the first row down. Their order matters, since a later
        // exchange may move a row that an earlier one has already placed.
        std::vector<Real> permuted (a.begin(), a.end());
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                std::swap (permuted[std::size_t (j * n + k)], permuted[std::size_t (perm[std::size_t (j)] * n + k)]);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
            {
                // Both factors share one array: U on and above the diagonal, L below it. The unit
                // diagonal of L is not stored, hence the 1 for j == i, and the sum ends at min(i,
                // k) because the remaining terms are zero.
                Real product = 0;
                for (int j = 0; j <= std::min (i, k); ++j)
                    product += (j == i ? 1 : Real (factors[std::size_t (i * n + j)])) * factors[std::size_t (j * n + k)];
                ASSERT_NEAR (double (product), double (permuted[std::size_t (i * n + k)]), 1e-5) << n << " " << i << " " << k;
            }
    }
}

TEST (BlockOpsMatrices, ElementWiseAndProducts)
{
    // Read as two rows of three. Multiplying by ones gives the row sums 6 and 15, and the
    // transposed product gives the column sums 5, 7 and 9.
    Matrix wide { 1, 2, 3, 4, 5, 6 };
    const Matrix ones { 1, 1, 1 };
    float y[3];
    BlockOps::mmulv (y, wide.data(), ones.data(), 2, 3);
    EXPECT_EQ (y[0], 6.0f);
    EXPECT_EQ (y[1], 15.0f);
    const float pair[] = { 1, 1 };
    BlockOps::mtmulv (y, wide.data(), pair, 2, 3);
    EXPECT_EQ (std::vector<float> (y, y + 3), (std::vector<float> { 5, 7, 9 }));
    float product[2];
    BlockOps::mmulm (product, wide.data(), ones.data(), 2, 3, 1);
    EXPECT_EQ (product[0], 6.0f);
    EXPECT_EQ (product[1], 15.0f);

    // The transposition works in place, and a 2 by 3 matrix comes back as 3 by 2 in the same six
    // floats.
    auto transposed = wide;
    BlockOps::mxpose (transposed.data(), 2, 3);
    EXPECT_EQ (transposed, (Matrix { 1, 4, 2, 5, 3, 6 }));
    Matrix row { 1, 2, 3 };
    BlockOps::mxpose (row.data(), 1, 3);
    EXPECT_EQ (row, (Matrix { 1, 2, 3 }));
    Matrix square { 1, 2, 3, 4 };
    BlockOps::mxpose (square.data(), 2, 2);
    EXPECT_EQ (square, (Matrix { 1, 3, 2, 4 }));

    EXPECT_EQ (BlockOps::mtrace (identity (3).data(), 3), 3.0f);
    EXPECT_EQ (BlockOps::mtrace (nullptr, 0), 0.0f);

    // Adding the matrix to itself doubles it, and the 1 by 3 subtraction then reaches the first
    // row alone, leaving 8, 10 and 12 as they are.
    auto sum = wide;
    BlockOps::madd (sum.data(), wide.data(), 2, 3);
    BlockOps::msub (sum.data(), ones.data(), 1, 3);
    EXPECT_EQ (sum, (Matrix { 1, 3, 5, 8, 10, 12 }));

    // Random products against long double sums.
    const int m = 7, n = 13, p = 5;
    const auto a = randomValues<float> (m * n, 3), b = randomValues<float> (n * p, 4);
    std::vector<float> d (m * p);
    BlockOps::mmulm (d.data(), a.data(), b.data(), m, n, p);
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < p; ++k)
        {
            Real s = 0;
            for (int j = 0; j < n; ++j)
                s += Real (a[std::size_t (i * n + j)]) * b[std::size_t (j * p + k)];
            ASSERT_NEAR (d[std::size_t (i * p + k)], double (s), 2e-6) << i << " " << k;
        }
}

} // namespace
} // namespace BlockOpsMatricesTest
