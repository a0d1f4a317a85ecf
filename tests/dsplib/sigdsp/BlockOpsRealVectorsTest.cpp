/*
 * Exercises the float block operations on short literal arrays with hand-worked results and on
 * long generated arrays. Operations that work in place are run on local arrays whose contents are
 * then inspected, while reductions and searches are judged by their return value. Long sums are
 * held to two references: one repeats the blocked rounding scheme in float and double, the other
 * adds up in long double to measure the remaining error. Equality is demanded where the result is
 * representable or the rounding is fixed, and a tolerance is used elsewhere. The tests share no
 * data, so they can run in any order.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace BlockOpsRealVectorsTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;

namespace
{
// NaN compares unequal even to itself, so expected results test for it with std::isnan or look at
// the value that took its place.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign of a zero needs this separate check.
bool signBit (float v)
{
    return std::signbit (v);
}

/** The library's blocked scheme written out one block at a time. */
template <typename Term>
float blockedReference (int n, int block, Term term)
{
    if (n < 1)
        return 0.0f;
    float head = 0.0f;
    // The remainder goes first so that what is left divides evenly into blocks: n = 100 with block
    // 16 sums terms 0 to 3 here, then six full blocks starting at index 4.
    for (int i = 0; i < n % block; ++i)
        head += term (i);
    // Only the block totals are added in double; the terms inside a block still round in float.
    // Changing either type would change the last bits and break the exact comparisons in
    // BlockedSumsFollowTheirSchemeExactly.
    double total = head;
    for (int i = n % block; i < n; i += block)
    {
        // Restarting from zero for each block keeps the float rounding error tied to the block
        // length instead of letting it grow with n.
        float sum = 0.0f;
        for (int k = 0; k < block; ++k)
            sum += term (i + k);
        total += sum;
    }
    return float (total);
}

/** Exact for these sums: float products are exact in double, and long double carries 64 bits. */
template <typename Term>
long double exactSum (int n, Term term)
{
    long double total = 0;
    for (int i = 0; i < n; ++i)
        total += term (i);
    return total;
}
} // namespace

//==============================================================================
TEST (BlockOpsRealVectors, ElementWiseWorkedExamples)
{
    // A zero never yields 0 here: its sign bit decides, so 0.0f gives 1 and -0.0f gives -1.
    float signs[] = { 0.0f, -0.0f, -2.0f, 3.0f };
    BlockOps::sgn (signs, 4);
    EXPECT_EQ (std::vector<float> (signs, signs + 4), (std::vector<float> { 1, -1, -1, 1 }));

    // With threshold 0.1 and replacement 0, the two values of magnitude 0.05 are replaced and 0.2
    // is kept. The replacement takes the sign of the input, so -0.05f becomes -0.0f, which only
    // the sign bit check can tell from 0.0f.
    float pruned[] = { 0.05f, -0.05f, 0.2f, -0.0f };
    BlockOps::prune (pruned, 0.1f, 0.0f, 4);
    EXPECT_EQ (pruned[0], 0.0f);
    EXPECT_FALSE (signBit (pruned[0]));
    EXPECT_EQ (pruned[1], 0.0f);
    EXPECT_TRUE (signBit (pruned[1]));
    EXPECT_EQ (pruned[2], 0.2f);
    EXPECT_FALSE (signBit (pruned[3])); // -0 counts as non-negative

    // The upper bound is passed before the lower one. 2 is cut to 1, -3 is raised to -1, 0.5
    // passes through, and NaN comes out as the upper bound.
    float limited[] = { 2.0f, -3.0f, 0.5f, notANumber };
    BlockOps::limit (limited, 4, 1.0f, -1.0f);
    EXPECT_EQ (std::vector<float> (limited, limited + 4), (std::vector<float> { 1, -1, 0.5f, 1 }));

    float magnitudes[] = { -1.5f, -0.0f, 2.0f };
    BlockOps::abs (magnitudes, 3);
    EXPECT_EQ (magnitudes[0], 1.5f);
    // Comparing with zero would pass for -0.0f as well, so the sign bit shows that it was really
    // cleared.
    EXPECT_FALSE (signBit (magnitudes[1]));

    // An odd length has a middle element with no partner, so the 3 must stay where it is.
    float odd[] = { 1, 2, 3, 4, 5 };
    BlockOps::reverse (odd, 5);
    EXPECT_EQ (std::vector<float> (odd, odd + 5), (std::vector<float> { 5, 4, 3, 2, 1 }));
}

TEST (BlockOpsRealVectors, LogAbsIsTheFastLogarithmOfTheMagnitude)
{
    // The sign is dropped before the logarithm, so -1 gives 0 just as 1 does. Zero gives the
    // finite value -127 ln 2, about -88.03, instead of minus infinity.
    float exact[] = { 1.0f, -1.0f, 2.0f, 0.0f };
    BlockOps::logabs (exact, 4);
    EXPECT_EQ (exact[0], 0.0f);
    EXPECT_EQ (exact[1], 0.0f);
    EXPECT_EQ (exact[2], 0.6931472f);
    EXPECT_FLOAT_EQ (exact[3], -88.029694f);

    // Within the polynomial's 3.4e-7 of ln(1 + m), plus the float roundings of e ln 2 and of the
    // sum, which grow with the result's magnitude.
    auto values = randomValues<float> (4096, 5);
    // The scaling walks through the exponents -100 to 99 so that both large negative and large
    // positive logarithms occur. Zeros are replaced by 1 first, because std::log would give minus
    // infinity for them and no tolerance could be applied.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::ldexp (values[i] == 0.0f ? 1.0f : values[i], int (i % 200) - 100);
    auto logs = values;
    BlockOps::logabs (logs.data(), int (logs.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const double expected = std::log (std::fabs (double (values[i])));
        // The allowance grows with the result: a value near 2^100 has a logarithm of about 69.3
        // and may be off by about 1.1e-5, while a value near 1 may be off by only about 4e-7.
        EXPECT_NEAR (logs[i], expected, 4e-7 + 1.5e-7 * std::fabs (expected)) << "value " << values[i];
    }
}

TEST (BlockOpsRealVectors, TwoArrayOperationsOnOverlappingArraysActAsTheAscendingLoop)
{
    // d[i + 1] += d[i] over one array, with each sum fed into the next: a running sum.
    std::vector<float> running (100, 1.0f);
    // Element 1 becomes 1 + 1 = 2, and element 2 must then see that 2 and become 3. Loading
    // several source values before storing any sum would leave 2 in all of the later elements.
    BlockOps::add (running.data() + 1, running.data(), 99);
    for (std::size_t i = 0; i < running.size(); ++i)
        ASSERT_EQ (running[i], float (i + 1)) << "element " << i;

    // The leading 1 is doubled once per step, giving 2, 4, 8 and so on. Powers of two up to 2^19
    // are exact in float, so equality is fair.
    std::vector<float> powers (20, 2.0f);
    powers[0] = 1.0f;
    BlockOps::mul (powers.data() + 1, powers.data(), 19);
    for (std::size_t i = 0; i < powers.size(); ++i)
        ASSERT_EQ (powers[i], std::ldexp (1.0f, int (i))) << "element " << i;

    std::vector<float> shifted (64);
    std::iota (shifted.begin(), shifted.end(), 0.0f);
    // Source 0 to 49 and destination 3 to 52 overlap, yet the original values must arrive, as with
    // memmove. A plain ascending loop would read elements it had just written and repeat 0, 1, 2.
    BlockOps::copy (shifted.data() + 3, shifted.data(), 50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (shifted[std::size_t (i + 3)], float (i)) << "copy up, element " << i;
    // The upward copy has overwritten elements 3 to 52, so the ramp is rebuilt before the other
    // direction is tried.
    std::iota (shifted.begin(), shifted.end(), 0.0f);
    BlockOps::copy (shifted.data(), shifted.data() + 3, 50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (shifted[std::size_t (i)], float (i + 3)) << "copy down, element " << i;
}

TEST (BlockOpsRealVectors, TwoArrayOperationsWorkedExamples)
{
    float d[] = { 1, 5, notANumber, 2 };
    const float r[] = { 3, 4, 7, notANumber };
    float lower[4];
    // Both operations overwrite their first array, so min needs its own copy of d taken before max
    // runs.
    std::memcpy (lower, d, sizeof d);
    // The results match keeping d only when its comparison with r holds. Any comparison with NaN
    // is false, so a NaN in d is replaced by 7, while a NaN in r is passed on.
    BlockOps::max (d, r, 4);
    BlockOps::min (lower, r, 4);
    EXPECT_EQ (d[0], 3.0f);
    EXPECT_EQ (d[1], 5.0f);
    EXPECT_EQ (d[2], 7.0f); // a NaN on either side stores r
    EXPECT_TRUE (std::isnan (d[3]));
    EXPECT_EQ (lower[0], 1.0f);
    EXPECT_EQ (lower[1], 4.0f);
    EXPECT_EQ (lower[2], 7.0f);
    EXPECT_TRUE (std::isnan (lower[3]));

    float accumulator[] = { 1, 2, 3 };
    const float source[] = { 4, 5, 6 };
    // Adds source times 0.5 to the accumulator: 1 + 2 = 3, 2 + 2.5 = 4.5 and 3 + 3 = 6.
    BlockOps::mac (accumulator, source, 0.5f, 3);
    EXPECT_EQ (std::vector<float> (accumulator, accumulator + 3), (std::vector<float> { 3, 4.5f, 6 }));

    float a[] = { 1, 2, 3 }, b[] = { 7, 8, 9 };
    BlockOps::swap (a, b, 3);
    EXPECT_EQ (a[0], 7.0f);
    EXPECT_EQ (b[2], 3.0f);
}

//==============================================================================
TEST (BlockOpsRealVectors, ReductionsWorkedExamples)
{
    // With blocks of 16, a length of 17 needs both paths: one head term and one full block.
    const std::vector<float> ones (17, 1.0f);
    EXPECT_EQ (BlockOps::sum (ones.data(), 17), 17.0f);

    const float alternating[] = { 1, -1, 1, -1 };
    // Power is the mean of the squares, here 4 / 4 = 1. For 3 and 4 the squares total 25, so
    // energy is 25, norm is 5 and rms is the root of 25 / 2.
    EXPECT_EQ (BlockOps::power (alternating, 4), 1.0f);
    const float pythagoras[] = { 3, 4 };
    EXPECT_FLOAT_EQ (BlockOps::rms (pythagoras, 2), std::sqrt (12.5f));
    EXPECT_EQ (BlockOps::norm (pythagoras, 2), 5.0f);
    EXPECT_EQ (BlockOps::energy (pythagoras, 2), 25.0f);

    const float other[] = { 1, 1 };
    EXPECT_EQ (BlockOps::dotp (pythagoras, other, 2), 7.0f);
    // Squared distance: (3 - 1)^2 + (4 - 1)^2 = 4 + 9 = 13.
    EXPECT_EQ (BlockOps::sdist (pythagoras, other, 2), 13.0f);
}

TEST (BlockOpsRealVectors, BlockedSumsFollowTheirSchemeExactly)
{
    // Bit for bit the scheme's rounding: float blocks (16 for sum and dotp, 8 for squares) after a
    // float head of n mod B terms, block sums in double.
    const auto d = randomValues<float> (5000, 1);
    const auto r = randomValues<float> (5000, 2);
    // The lengths sit just below, on and just above multiples of 8 and 16. For example, 15 is all
    // head for blocks of 16 but a head of 7 plus one block for blocks of 8, and 64 has no head at
    // all.
    for (const int n : { 1, 7, 8, 15, 16, 17, 63, 64, 65, 100, 129, 1000, 4999 })
    {
        EXPECT_EQ (BlockOps::sum (d.data(), n), blockedReference (n, 16, [&] (int i) { return d[std::size_t (i)]; })) << n;
        EXPECT_EQ (BlockOps::dotp (d.data(), r.data(), n),
                   blockedReference (n, 16, [&] (int i) { return d[std::size_t (i)] * r[std::size_t (i)]; }))
            << n;
        EXPECT_EQ (BlockOps::energy (d.data(), n),
                   blockedReference (n, 8, [&] (int i) { return d[std::size_t (i)] * d[std::size_t (i)]; }))
            << n;
    }
}

TEST (BlockOpsRealVectors, BlockedSumsStayAccurateWhereAPlainFloatSumDrifts)
{
    // A million positive terms: a running float sum loses about 1e-4 of the total, the blocked sum
    // stays within a few float roundings of the exact value.
    const int n = 1 << 20;
    auto d = randomValues<float> (std::size_t (n), 3);
    // Making every term non-negative rules out cancellation, so dividing by the exact total gives
    // a meaningful relative error.
    for (auto& v : d)
        v = std::fabs (v);
    const auto r = randomValues<float> (std::size_t (n), 4);

    const auto relativeError = [] (float actual, long double exact) { return double (std::fabs ((actual - exact) / exact)); };
    const auto at = [&d] (int i) { return d[std::size_t (i)]; };
    EXPECT_LE (relativeError (BlockOps::sum (d.data(), n), exactSum (n, at)), 2e-6);
    // One factor is widened before multiplying; two 24-bit float significands then fit in a double
    // without rounding.
    EXPECT_LE (relativeError (BlockOps::energy (d.data(), n), exactSum (n, [&] (int i) { return double (at (i)) * at (i); })), 2e-6);
    EXPECT_LE (relativeError (BlockOps::dotp (d.data(), d.data(), n), exactSum (n, [&] (int i) { return double (at (i)) * at (i); })), 2e-6);
    EXPECT_LE (relativeError (BlockOps::power (d.data(), n), exactSum (n, [&] (int i) { return double (at (i)) * at (i); }) / n), 2e-6);

    float plain = 0.0f;
    for (const float v : d)
        plain += v;
    // This tests the data rather than the library: if a plain loop were accurate too, the bounds
    // above would prove nothing about the blocking.
    EXPECT_GT (relativeError (plain, exactSum (n, at)), 1e-5) << "the data should defeat a plain float sum";

    // Signed products: the error stays small against the sum of magnitudes.
    const auto dot = BlockOps::dotp (d.data(), r.data(), n);
    const auto exactDot = exactSum (n, [&] (int i) { return double (d[std::size_t (i)]) * r[std::size_t (i)]; });
    const auto magnitudes = exactSum (n, [&] (int i) { return std::fabs (double (d[std::size_t (i)]) * r[std::size_t (i)]); });
    // Terms of both signs may cancel to a total near zero, where a relative error would blow up,
    // so the error is divided by the sum of magnitudes instead.
    EXPECT_LE (double (std::fabs (dot - exactDot) / magnitudes), 2e-6);
}

TEST (BlockOpsRealVectors, NormalizeScalesToUnitNormOrLeavesTinyArraysAlone)
{
    float pythagoras[] = { 3, 4 };
    // The return value is the factor applied: the norm is 5, so 1 / 5 = 0.2 turns 3 and 4 into 0.6
    // and 0.8.
    EXPECT_FLOAT_EQ (BlockOps::normalize (pythagoras, 2), 0.2f);
    EXPECT_FLOAT_EQ (pythagoras[0], 0.6f);
    EXPECT_FLOAT_EQ (pythagoras[1], 0.8f);

    // A zero norm has no reciprocal to scale by, so the factor is 1 and the data stays as it was.
    float zeros[] = { 0, 0, 0 };
    EXPECT_EQ (BlockOps::normalize (zeros, 3), 1.0f);
    EXPECT_EQ (zeros[0], 0.0f);

    float tiny[] = { 1e-30f, -1e-30f }; // the squares underflow to zero
    EXPECT_EQ (BlockOps::normalize (tiny, 2), 1.0f);
    EXPECT_EQ (tiny[0], 1e-30f);

    // One NaN makes the whole norm NaN; scaling by it would spoil the good elements too, so they
    // must be left unchanged.
    float withNan[] = { 1, notANumber };
    EXPECT_EQ (BlockOps::normalize (withNan, 2), 1.0f);
    EXPECT_EQ (withNan[0], 1.0f);
}

TEST (BlockOpsRealVectors, SearchesReturnTheFirstOfEqualCandidates)
{
    const float rising[] = { 1, 3, 3, 2 };
    EXPECT_EQ (BlockOps::maxi (rising, 4), 1);
    const float falling[] = { 2, 1, 1 };
    EXPECT_EQ (BlockOps::mini (falling, 3), 1);
    EXPECT_EQ (BlockOps::maxi (rising, 1), 0);

    // A NaN neither wins nor blocks the search: maxi still reaches the 5 at index 2, and mini
    // keeps index 0.
    const float withNan[] = { 1, notANumber, 5, notANumber };
    EXPECT_EQ (BlockOps::maxi (withNan, 4), 2);
    EXPECT_EQ (BlockOps::mini (withNan, 4), 0);

    const float spread[] = { 1, 5, -3 };
    // Distances from 1 are 0, 4 and 4, so indices 1 and 2 tie and the earlier one is returned.
    // Distances from 4 are 3, 1 and 7, so index 1 is nearest.
    EXPECT_EQ (BlockOps::farthesti (spread, 1.0f, 3), 1);
    EXPECT_EQ (BlockOps::nearesti (spread, 4.0f, 3), 1);
    EXPECT_EQ (BlockOps::nearesti (spread, 1.0f, 1), 0);
    EXPECT_EQ (BlockOps::farthesti (spread, 100.0f, 1), 0);
}

//==============================================================================
TEST (BlockOpsRealVectors, CumsumAccumulatesInDouble)
{
    // A float running sum would stall at 1e8, where the spacing of floats is 8.
    std::vector<float> d (9, 1.0f);
    d[0] = 1e8f;
    BlockOps::cumsum (d.data(), 9);
    // Adding 1 to 1e8 in float rounds straight back to 1e8, so only a wider accumulator carried
    // across elements can arrive at the eighth step.
    EXPECT_EQ (d[8], 100000008.0f);
    EXPECT_EQ (d[4], 100000000.0f); // 1e8 + 4 rounds to even
}

TEST (BlockOpsRealVectors, DiffIsExactForLowOrderPolynomials)
{
    // The samples are taken to span a time of 1, so five of them are 1/4 apart and a rise of 1 per
    // step is a slope of 4.
    float ramp[] = { 0, 1, 2, 3, 4 };
    BlockOps::diff (ramp, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (ramp[i], 4.0f, 2e-6f) << "element " << i;

    float two[] = { 1, 3 };
    BlockOps::diff (two, 2);
    EXPECT_EQ (two[0], 2.0f);
    EXPECT_EQ (two[1], 2.0f);

    // A single sample has no interval to difference over, and the result is defined as 0.
    float one[] = { 7 };
    BlockOps::diff (one, 1);
    EXPECT_EQ (one[0], 0.0f);

    // x(t) = t^2 - t over t = i/(n-1): every difference formula is exact for a quadratic.
    // x(t) = t^3: the fourth-order central differences inside are exact too.
    for (const int n : { 3, 4, 5, 9, 33 })
    {
        std::vector<float> quadratic (static_cast<std::size_t> (n)), cubic (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            const double t = double (i) / (n - 1);
            quadratic[std::size_t (i)] = float (t * t - t);
            cubic[std::size_t (i)] = float (t * t * t);
        }
        BlockOps::diff (quadratic.data(), n);
        BlockOps::diff (cubic.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const double t = double (i) / (n - 1);
            // The tolerance scales with n because dividing by the step 1 / (n - 1) magnifies the
            // rounding of the samples by n - 1.
            EXPECT_NEAR (quadratic[std::size_t (i)], 2 * t - 1, 2e-5 * n) << "n " << n << " element " << i;
            // A fourth-order central difference needs two neighbours on each side, so the two
            // elements at either end are not held to the cubic. Lengths 3 and 4 have no such
            // interior, and length 5 has just element 2.
            if (i >= 2 && i <= n - 3)
            {
                EXPECT_NEAR (cubic[std::size_t (i)], 3 * t * t, 2e-5 * n) << "n " << n << " element " << i;
            }
        }
    }
}

TEST (BlockOpsRealVectors, IntegrateIsExactForItsPolynomialOrder)
{
    for (const bool cubic : { false, true })
    {
        float ones[] = { 1, 1, 1, 1, 1 };
        // The last two arguments are the samples just before and just after the block; 1 and 1
        // continue the constant. The running integral starts at 0 and gains 1/4 per step.
        BlockOps::integrate (ones, 5, cubic, 1.0f, 1.0f);
        EXPECT_EQ (std::vector<float> (ones, ones + 5), (std::vector<float> { 0, 0.25f, 0.5f, 0.75f, 1 })) << cubic;
    }

    float single[] = { 3 };
    BlockOps::integrate (single, 1, true, 0, 0);
    EXPECT_EQ (single[0], 0.0f);

    // The four-point rule integrates cubics exactly when given the neighbours outside the block;
    // the trapezoid rule integrates straight lines exactly.
    const int n = 17;
    const double h = 1.0 / (n - 1);
    std::vector<float> cubicSamples (static_cast<std::size_t> (n)), lineSamples (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i * h;
        cubicSamples[std::size_t (i)] = float (t * t * t - 2 * t);
        lineSamples[std::size_t (i)] = float (3 * t + 1);
    }
    const auto cubicAt = [] (double t) { return float (t * t * t - 2 * t); };
    BlockOps::integrate (cubicSamples.data(), n, true, cubicAt (-h), cubicAt (1 + h));
    // The trapezoid rule needs no outside neighbours: zeros are passed although the line does not
    // continue with them, and the result must still be exact.
    BlockOps::integrate (lineSamples.data(), n, false, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        const double t = i * h;
        // The expected values are antiderivatives that vanish at t = 0: t^4 / 4 - t^2 for the
        // cubic and 1.5 t^2 + t for the line.
        EXPECT_NEAR (cubicSamples[std::size_t (i)], t * t * t * t / 4 - t * t, 1e-6) << "element " << i;
        EXPECT_NEAR (lineSamples[std::size_t (i)], 1.5 * t * t + t, 1e-6) << "element " << i;
    }
}

TEST (BlockOpsRealVectors, EmptyCountsTouchNothing)
{
    float d[] = { 4, -2 };
    const float r[] = { 1, 1 };
    // A negative count must behave like zero. The same d serves both passes, so any stray write
    // would show up in the checks that follow.
    for (const int n : { 0, -3 })
    {
        BlockOps::abs (d, n);
        BlockOps::finv (d, n);
        BlockOps::logabs (d, n);
        BlockOps::reverse (d, n);
        BlockOps::set (d, 9.0f, n);
        BlockOps::add (d, r, n);
        BlockOps::copy (d, r, n);
        BlockOps::cumsum (d, n);
        BlockOps::diff (d, n);
        BlockOps::integrate (d, n, true, 1, 1);
        EXPECT_EQ (BlockOps::normalize (d, n), 1.0f);
        EXPECT_EQ (d[0], 4.0f);
        EXPECT_EQ (d[1], -2.0f);

        EXPECT_EQ (BlockOps::sum (d, n), 0.0f);
        EXPECT_EQ (BlockOps::energy (d, n), 0.0f);
        EXPECT_EQ (BlockOps::norm (d, n), 0.0f);
        EXPECT_EQ (BlockOps::dotp (d, r, n), 0.0f);
        EXPECT_EQ (BlockOps::sdist (d, r, n), 0.0f);
        // The searches return 0 even though no element 0 exists, so a caller has to check the
        // count before using the index.
        EXPECT_EQ (BlockOps::maxi (d, n), 0);
        EXPECT_EQ (BlockOps::mini (d, n), 0);
        EXPECT_TRUE (std::isnan (BlockOps::power (d, n))); // the mean of nothing
        EXPECT_TRUE (std::isnan (BlockOps::rms (d, n)));
    }
}

} // namespace
} // namespace BlockOpsRealVectorsTest
