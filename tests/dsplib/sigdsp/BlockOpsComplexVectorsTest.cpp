/*
 * Checks the complex vector routines of BlockOps on float arrays that hold each element as a real
 * value followed by its imaginary value. Expected results come from the same operation in wider
 * arithmetic on generated data, or from small arrays worked by hand. Many of the routines
 * overwrite their first argument, so a test that reuses its input works on a copy. Lengths are
 * passed in complex elements, so a complex buffer needs twice as many floats as the length given.
 * Further checks cover operands that share memory, zeros, empty input and values whose squares
 * leave the float range.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace BlockOpsComplexVectorsTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::cpx;
using sigdsp::reference::randomValues;

namespace
{
using Wide = std::complex<double>;

// Widening a float to double is exact, so the expected values start from the very operands the
// routine sees.
Wide pointAt (const std::vector<float>& d, std::size_t k)
{
    return { d[2 * k], d[2 * k + 1] };
}

// The limit is absolute near zero and relative for large values: a point of magnitude 3 with limit
// 1e-6 may be off by 4e-6. Both parts are scaled by the magnitude of the whole point, since
// cancellation can leave one part tiny while its error keeps the size of the products.
void expectPointsNear (const std::vector<float>& actual, const std::vector<Wide>& expected, double limit, const char* what)
{
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR (actual[2 * k], expected[k].real(), limit * (1 + std::abs (expected[k]))) << what << " element " << k;
        EXPECT_NEAR (actual[2 * k + 1], expected[k].imag(), limit * (1 + std::abs (expected[k]))) << what << " element " << k;
    }
}
} // namespace

//==============================================================================
TEST (BlockOpsComplexVectors, ArithmeticMatchesComplexProducts)
{
    // 37 elements leave one over after groups of two or four and five after groups of eight, so a
    // loop that works in such groups must also get its remainder right.
    const int n = 37;
    const auto d = randomValues<float> (2 * n, 1);
    const auto r = randomValues<float> (2 * n, 2);
    // Both parts are exact in binary, so the float scalar and its wide copy are the same number.
    const cpx z { 0.75f, -1.25f };
    const Wide wz (z.re, z.im);

    std::vector<Wide> product (n), scaled (n), accumulated (n), sum (n), difference (n), shifted (n);
    for (std::size_t k = 0; k < std::size_t (n); ++k)
    {
        product[k] = pointAt (d, k) * pointAt (r, k);
        scaled[k] = pointAt (d, k) * wz;
        // The scalar multiplies the second array, and the first is the accumulator.
        accumulated[k] = pointAt (d, k) + pointAt (r, k) * wz;
        sum[k] = pointAt (d, k) + pointAt (r, k);
        difference[k] = pointAt (d, k) - wz;
        shifted[k] = pointAt (d, k) + wz;
    }

    auto a = d;
    BlockOps::cpxmul (a.data(), r.data(), n);
    expectPointsNear (a, product, 1e-6, "cpxmul array");
    a = d;
    BlockOps::cpxmul (a.data(), z, n);
    expectPointsNear (a, scaled, 1e-6, "cpxmul scalar");
    a = d;
    BlockOps::cpxmac (a.data(), r.data(), z, n);
    expectPointsNear (a, accumulated, 1e-6, "cpxmac");
    a = d;
    BlockOps::cpxadd (a.data(), r.data(), n);
    // A sum takes one rounding per part, at most about 6e-8 of the result, so its limit is tighter
    // than that of the products.
    expectPointsNear (a, sum, 1e-7, "cpxadd array");
    a = d;
    BlockOps::cpxsub (a.data(), z, n);
    expectPointsNear (a, difference, 1e-7, "cpxsub scalar");
    a = d;
    BlockOps::cpxadd (a.data(), z, n);
    expectPointsNear (a, shifted, 1e-7, "cpxadd scalar");

    // Squaring in place: the array is both operands.
    a = d;
    // The real part is re * re - im * im and the imaginary part 2 * re * im, so both inputs must
    // be read before either is overwritten.
    BlockOps::cpxmul (a.data(), a.data(), n);
    std::vector<Wide> squares (n);
    for (std::size_t k = 0; k < std::size_t (n); ++k)
        squares[k] = pointAt (d, k) * pointAt (d, k);
    expectPointsNear (a, squares, 1e-6, "cpxmul in place");
}

TEST (BlockOpsComplexVectors, InversionIsAccurateDownToTinyValues)
{
    // The inverse is the conjugate over the squared magnitude: 3 + 4i gives 3/25 = 0.12 and -4/25
    // = -0.16.
    std::vector<float> d = { 3, 4, 1e-20f, 0, 0, -2e-25f, 1e-19f, 1e-19f, 0, 0 };
    BlockOps::cpxinv (d.data(), 5, false);
    EXPECT_FLOAT_EQ (d[0], 0.12f);
    EXPECT_FLOAT_EQ (d[1], -0.16f);
    EXPECT_FLOAT_EQ (d[2], 1e20f); // not infinity, although the squared magnitude underflows
    EXPECT_EQ (d[3], 0.0f);
    EXPECT_EQ (d[4], 0.0f);
    EXPECT_FLOAT_EQ (d[5], 5e24f);
    // For 1e-19 (1 + i) the inverse is 1e19 (1 - i) / 2, hence 5e18 and -5e18.
    EXPECT_FLOAT_EQ (d[6], 5e18f);
    EXPECT_FLOAT_EQ (d[7], -5e18f);
    // With false as the last argument, a zero element comes out as NaN in both parts.
    EXPECT_TRUE (std::isnan (d[8]));
    EXPECT_TRUE (std::isnan (d[9]));
}

TEST (BlockOpsComplexVectors, PruneNormalizeAndCombine)
{
    float pruned[] = { 0.5f, 0.25f, 1.0f, 2.0f, 1.2f, 0.0f };
    // The threshold is inclusive: magnitudes 0.56 and exactly 1.2 are replaced by the real value
    // 7, while 1 + 2i, at 2.24, stays.
    BlockOps::cpxprune (pruned, 1.2f, 7.0f, 3);
    EXPECT_EQ (std::vector<float> (pruned, pruned + 6), (std::vector<float> { 7, 0, 1, 2, 7, 0 }));

    float unit[] = { 3, 0, 0, 4 };
    // The return value is the factor applied, not the norm: sqrt (9 + 16) = 5 gives 0.2.
    EXPECT_FLOAT_EQ (BlockOps::cpxnormalize (unit, 2), 0.2f);
    EXPECT_FLOAT_EQ (unit[0], 0.6f);
    EXPECT_FLOAT_EQ (unit[3], 0.8f);
    float zeros[] = { 0, 0 };
    // A zero norm gives the factor 1 instead of a division by zero.
    EXPECT_EQ (BlockOps::cpxnormalize (zeros, 1), 1.0f);

    float phases[] = { 3, -4, 0, 0, 0, 2 };
    const float magnitudes[] = { 10, 5, 0.5f };
    // Each point keeps its direction and takes the new magnitude: 3 - 4i has magnitude 5, so 10
    // scales it by 2.
    BlockOps::cpxcombine (phases, magnitudes, 3);
    EXPECT_FLOAT_EQ (phases[0], 6.0f);
    EXPECT_FLOAT_EQ (phases[1], -8.0f);
    EXPECT_EQ (phases[2], 0.0f); // zero stays zero
    EXPECT_EQ (phases[3], 0.0f);
    EXPECT_FLOAT_EQ (phases[5], 0.5f);
}

TEST (BlockOpsComplexVectors, ReductionsFollowTheBlockedScheme)
{
    float pair[] = { 1, 2 };
    const float other[] = { 2, 1 };
    // The second operand is conjugated: (1 + 2i)(2 - i) = 4 + 3i, where the plain product would be
    // 5i.
    const auto dot = BlockOps::cpxdotp (pair, other, 1);
    EXPECT_EQ (dot.re, 4.0f);
    EXPECT_EQ (dot.im, 3.0f);

    // The squared magnitudes are the real sum of squares over the 2n values, bit for bit.
    const auto d = randomValues<float> (2 * 1001, 5);
    for (const int n : { 1, 3, 4, 5, 17, 1001 })
    {
        EXPECT_EQ (BlockOps::cpxenergy (d.data(), n), BlockOps::energy (d.data(), 2 * n)) << n;
        // The mean is per complex element, so the divisor is n and not the 2n floats summed.
        EXPECT_EQ (BlockOps::cpxpower (d.data(), n), BlockOps::energy (d.data(), 2 * n) / float (n)) << n;
    }

    // A million elements: within a few float roundings of the exact sums.
    const int n = 1 << 20;
    auto big = randomValues<float> (2 * std::size_t (n), 6);
    // Without negative values the sums cannot cancel, which keeps the relative errors below
    // meaningful.
    for (auto& v : big)
        v = std::fabs (v);
    long double re = 0, im = 0, dotRe = 0;
    for (std::size_t k = 0; k < std::size_t (n); ++k)
    {
        re += big[2 * k];
        im += big[2 * k + 1];
        dotRe += double (big[2 * k]) * big[2 * k] + double (big[2 * k + 1]) * big[2 * k + 1];
    }
    const auto total = BlockOps::cpxsum (big.data(), n);
    // A plain running float total could drift much further, because each small term is rounded to
    // the spacing of the large total.
    EXPECT_LE (double (std::fabs ((total.re - re) / re)), 2e-6);
    EXPECT_LE (double (std::fabs ((total.im - im) / im)), 2e-6);
    const auto self = BlockOps::cpxdotp (big.data(), big.data(), n);
    EXPECT_LE (double (std::fabs ((self.re - dotRe) / dotRe)), 2e-6);
    // Each element adds im * re - re * im here, and these must cancel exactly.
    EXPECT_EQ (self.im, 0.0f);
    EXPECT_FLOAT_EQ (BlockOps::cpxnorm (big.data(), n), float (std::sqrt (dotRe)));
    // An empty mean is NaN, while an empty sum is 0.
    EXPECT_TRUE (std::isnan (BlockOps::cpxrms (big.data(), 0)));
    EXPECT_EQ (BlockOps::cpxsum (big.data(), 0).re, 0.0f);
}

//==============================================================================
TEST (BlockOpsComplexVectors, ConversionsToRealWorkInPlace)
{
    const int n = 33;
    const auto d = randomValues<float> (2 * n, 7);
    struct Conversion
    {
        const char* name;
        void (*run) (float*, const float*, int);
        double (*expected) (Wide);
    };
    const Conversion conversions[] = {
        { "cpxmag", &BlockOps::cpxmag, [] (Wide z) { return std::abs (z); } },
        { "cpxpow", &BlockOps::cpxpow, [] (Wide z) { return std::norm (z); } },
        { "cpxarg", &BlockOps::cpxarg, [] (Wide z) { return std::arg (z); } },
        { "cpxre", &BlockOps::cpxre, [] (Wide z) { return z.real(); } },
        { "cpxim", &BlockOps::cpxim, [] (Wide z) { return z.imag(); } },
    };
    for (const auto& conversion : conversions)
    {
        std::vector<float> separate (n);
        conversion.run (separate.data(), d.data(), n);
        auto inPlace = d;
        // Result k lands on float k while its input sits at 2k and 2k + 1, so working from the
        // front never overwrites unread input. Only the first n floats are results.
        conversion.run (inPlace.data(), inPlace.data(), n);
        for (std::size_t k = 0; k < std::size_t (n); ++k)
        {
            const double expected = conversion.expected (pointAt (d, k));
            EXPECT_NEAR (separate[k], expected, 3e-7 * (1 + std::fabs (expected))) << conversion.name << " " << k;
            EXPECT_EQ (inPlace[k], separate[k]) << conversion.name << " in place " << k;
        }
    }

    // No overflow of the squares on the way to the magnitude.
    const float large[] = { 3e30f, 4e30f };
    float magnitude = 0;
    // The squares would be near 1e61, far above the float maximum of about 3.4e38.
    BlockOps::cpxmag (&magnitude, large, 1);
    EXPECT_FLOAT_EQ (magnitude, 5e30f);
}

TEST (BlockOpsComplexVectors, RealToComplexExpandsInPlace)
{
    std::vector<float> fromReal = { 1, 2, 3, 0, 0, 0 };
    // Value k moves up to 2k, so the expansion has to run from the back: starting at the front,
    // the zero imaginary part of element 0 would overwrite the 2. A null source stands for zeros.
    BlockOps::realtocpx (fromReal.data(), fromReal.data(), nullptr, 3);
    EXPECT_EQ (fromReal, (std::vector<float> { 1, 0, 2, 0, 3, 0 }));

    std::vector<float> fromImaginary = { 1, 2, 3, 0, 0, 0 };
    BlockOps::realtocpx (fromImaginary.data(), nullptr, fromImaginary.data(), 3);
    EXPECT_EQ (fromImaginary, (std::vector<float> { 0, 1, 0, 2, 0, 3 }));

    std::vector<float> both = { 5, 6, 0, 0, 0, 0 };
    const float imaginary[] = { -1, -2 };
    BlockOps::realtocpx (both.data(), both.data(), imaginary, 2);
    EXPECT_EQ (both, (std::vector<float> { 5, -1, 6, -2, 0, 0 }));

    std::vector<float> untouched = { 9, 9 };
    // In a debug build the call must die in a child process with a message containing "contract".
    // With NDEBUG it runs right here, and the next check then requires that it wrote nothing.
    EXPECT_DEBUG_DEATH (BlockOps::realtocpx (untouched.data(), nullptr, nullptr, 1), "contract");
    EXPECT_EQ (untouched, (std::vector<float> { 9, 9 }));
}

TEST (BlockOpsComplexVectors, PolarCopySwapAndConjugate)
{
    const float magnitude[] = { 2, 1 };
    const float phase[] = { 0.5f, -3.0f };
    float polar[4];
    BlockOps::cpxptc (polar, magnitude, phase, 2);
    EXPECT_FLOAT_EQ (polar[0], 2 * std::cos (0.5f));
    EXPECT_FLOAT_EQ (polar[1], 2 * std::sin (0.5f));
    EXPECT_FLOAT_EQ (polar[3], std::sin (-3.0f));

    std::vector<float> overlapping = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // The target starts one element into the source, so a simple forward copy would repeat 1, 2
    // throughout.
    BlockOps::cpxcopy (overlapping.data() + 2, overlapping.data(), 3);
    EXPECT_EQ (overlapping, (std::vector<float> { 1, 2, 1, 2, 3, 4, 5, 6 }));

    std::vector<float> a = { 1, 2, 3, 4 }, b = { 5, 6, 7, 8 };
    BlockOps::cpxswap (a.data(), b.data(), 2);
    EXPECT_EQ (a, (std::vector<float> { 5, 6, 7, 8 }));
    // This works on the values that the swap has just brought over from b.
    BlockOps::cpxconj (a.data(), 2);
    EXPECT_EQ (a, (std::vector<float> { 5, -6, 7, -8 }));
    BlockOps::cpxset (b.data(), cpx { 0.5f, -0.25f }, 2);
    EXPECT_EQ (b, (std::vector<float> { 0.5f, -0.25f, 0.5f, -0.25f }));
}

} // namespace
} // namespace BlockOpsComplexVectorsTest
