/*
 * Checks the window functions of BlockOps and the Bessel function I0. Exact values at ends,
 * centres and tiny sizes come first, then whole windows are compared with closed forms in long
 * double. Windows are filled through a helper taking any function of a buffer and a count, so
 * routines with extra shape parameters are wrapped in lambdas. The Kaiser reference and the
 * accuracy test of I0 share one power series.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace BlockOpsWindowsTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::pi;
using sigdsp::reference::Real;

namespace
{
/** I0 by its power series sum (x^2/4)^k / (k!)^2 in long double: all terms positive, so the sum is
    accurate to a few long double roundings per term count. */
Real besselI0Series (Real x)
{
    const Real quarter = x * x / 4;
    Real term = 1, sum = 1;
    // Successive terms differ by the factor (x^2/4)/k^2, so no factorial is formed. They grow
    // until k is about x/2, near 350 for x = 700, and shrink after that, well inside the limit of
    // 2000.
    for (int k = 1; k < 2000; ++k)
    {
        term *= quarter / (Real (k) * Real (k));
        sum += term;
        // While the terms still grow they are a sizeable part of the sum, so this cannot stop the
        // series early.
        if (term < sum * 1e-21L)
            break;
    }
    return sum;
}

std::vector<float> window (int n, const std::function<void (float*, int)>& fill)
{
    // The buffer has at least one element, so a call with n = 0 still gets a real address. The
    // filler -7 reveals any element that was not written.
    std::vector<float> d (std::size_t (std::max (n, 1)), -7.0f);
    fill (d.data(), n);
    return d;
}

// A window of the form a0 - a1 cos(t) + a2 cos(2t) - a3 cos(3t) + a4 cos(4t), where t runs from 0
// to 2 pi. Unused terms are 0.
struct CosineSum
{
    const char* name;
    std::function<void (float*, int)> fill;
    Real a0, a1, a2, a3, a4;
};
} // namespace

//==============================================================================
TEST (BlockOpsWindows, WorkedExamples)
{
    auto triangle = [] (int n) { return window (n, BlockOps::triangle); };
    const auto four = triangle (4);
    EXPECT_EQ (four[0], 0.0f);
    // The point i = 1 of 4 is a third of the way along, so 1 - |2/3 - 1| = 2/3. An even size has
    // no sample at the peak.
    EXPECT_FLOAT_EQ (four[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (four[2], 2.0f / 3.0f);
    EXPECT_EQ (four[3], 0.0f);
    EXPECT_EQ (triangle (5), (std::vector<float> { 0, 0.5f, 1, 0.5f, 0 }));
    EXPECT_EQ (triangle (2), (std::vector<float> { 0, 0 }));

    const auto hann = window (3, BlockOps::hann);
    EXPECT_NEAR (hann[0], 0.0f, 1e-12f);
    EXPECT_EQ (hann[1], 1.0f);
    EXPECT_NEAR (hann[2], 0.0f, 1e-12f);

    const auto flat = window (65, BlockOps::flattop);
    // The end value is the alternating sum 0.2155625 - 0.4159 + 0.278 - 0.0836 + 0.0069375 =
    // 0.001. At the centre all signs turn positive and the sum is 1.
    EXPECT_FLOAT_EQ (flat[0], 0.001f);
    EXPECT_FLOAT_EQ (flat[64], 0.001f);
    EXPECT_FLOAT_EQ (flat[32], 1.0f);
    EXPECT_NEAR (window (16, BlockOps::blackman)[0], 0.0f, 1e-9f);

    // With one point the usual spacing 1/(n - 1) is undefined, so the single value is the window's
    // centre, 1.
    for (auto fill : { BlockOps::hann, BlockOps::hamming, BlockOps::blackman, BlockOps::bhw3, BlockOps::bhw4,
                       BlockOps::flattop, BlockOps::triangle })
        EXPECT_EQ (window (1, fill)[0], 1.0f);
    // For free coefficients the centre value is their sum, 0.3 + 0.2, and is not normalised to 1.
    EXPECT_FLOAT_EQ (window (1, [] (float* d, int n) { BlockOps::trigwin2 (d, n, 0.3, 0.2); })[0], 0.5f);
    EXPECT_FLOAT_EQ (window (1, [] (float* d, int n) { BlockOps::trigwin4 (d, n, 0.3, 0.2, 0.1, 0.05); })[0], 0.65f);

    EXPECT_EQ (window (9, [] (float* d, int n) { BlockOps::gauss (d, n, 0.3); })[4], 1.0f);
    // A shape parameter of 0 makes the Kaiser ratio I0(0)/I0(0) at each point.
    EXPECT_EQ (window (12, [] (float* d, int n) { BlockOps::kaiser (d, n, 0.0); }), std::vector<float> (12, 1.0f));

    const auto sinc = window (9, [] (float* d, int n) { BlockOps::sinc (d, n, 1.0); });
    EXPECT_EQ (sinc[4], 1.0f);
    // w = 1 spans -pi to pi, so both ends fall on zeros of the sine, up to rounding.
    EXPECT_NEAR (sinc[0], 0.0f, 1e-7f);
    EXPECT_NEAR (sinc[8], 0.0f, 1e-7f);
    // w = 0 spans the single point t = 0, where sin(t)/t is 1.
    EXPECT_EQ (window (6, [] (float* d, int n) { BlockOps::sinc (d, n, 0.0); }), std::vector<float> (6, 1.0f));

    EXPECT_EQ (window (0, BlockOps::hann)[0], -7.0f); // nothing written
}

TEST (BlockOpsWindows, CosineSumsFollowTheirClosedFormsAndAreSymmetric)
{
    const CosineSum windows[] = {
        { "hann", BlockOps::hann, 0.5L, 0.5L, 0, 0, 0 },
        { "hamming", BlockOps::hamming, 0.53836L, 0.46164L, 0, 0, 0 },
        { "blackman", BlockOps::blackman, 0.42L, 0.5L, 0.08L, 0, 0 },
        { "bhw3", BlockOps::bhw3, 0.42323L, 0.49755L, 0.07922L, 0, 0 },
        { "bhw4", BlockOps::bhw4, 0.35875L, 0.48829L, 0.14128L, 0.01168L, 0 },
        // The flat-top polynomial in u = -cos(theta) rewritten as a five-term cosine sum.
        { "flattop", BlockOps::flattop, 0.2155625L, 0.4159L, 0.278L, 0.0836L, 0.0069375L },
        { "trigwin4", [] (float* d, int n) { BlockOps::trigwin4 (d, n, 0.4, 0.3, 0.2, 0.1); }, 0.4L, 0.3L, 0.2L, 0.1L, 0 },
        { "trigwin2", [] (float* d, int n) { BlockOps::trigwin2 (d, n, 0.7, 0.3); }, 0.7L, 0.3L, 0, 0, 0 },
    };
    for (const auto& w : windows)
        for (const int n : { 2, 3, 4, 7, 64, 1001 })
        {
            const auto d = window (n, w.fill);
            for (int i = 0; i < n; ++i)
            {
                // Both end points are included, which is why the divisor is n - 1 and the sizes
                // start at 2.
                const Real theta = 2 * pi * Real (i) / Real (n - 1);
                const Real expected = w.a0 - w.a1 * std::cos (theta) + w.a2 * std::cos (2 * theta) - w.a3 * std::cos (3 * theta)
                                      + w.a4 * std::cos (4 * theta);
                EXPECT_NEAR (d[std::size_t (i)], expected, 2e-7) << w.name << " n " << n << " i " << i;
                // Mirrored samples must be identical, not merely close.
                EXPECT_EQ (d[std::size_t (i)], d[std::size_t (n - 1 - i)]) << w.name << " n " << n << " i " << i;
            }
        }
}

TEST (BlockOpsWindows, ShapedWindowsFollowTheirClosedForms)
{
    for (const int n : { 2, 3, 10, 11, 256, 257 })
    {
        const auto gauss = window (n, [] (float* d, int m) { BlockOps::gauss (d, m, 0.25); });
        const auto kaiser = window (n, [] (float* d, int m) { BlockOps::kaiser (d, m, 9.5); });
        const auto sinc = window (n, [] (float* d, int m) { BlockOps::sinc (d, m, 3.5); });
        const auto triangle = window (n, BlockOps::triangle);
        // The Gaussian width is a fraction of n, not of n - 1: with 0.25 the exponent is -2
        // (delta/(0.25 n))^2.
        const Real e = Real (n) * 0.25L * Real (n) * 0.25L;
        for (int i = 0; i < n; ++i)
        {
            // Distance from the centre, a half-integer for even n: -0.5 and 0.5 when n = 2.
            const Real delta = Real (i) - Real (n - 1) / 2;
            EXPECT_NEAR (gauss[std::size_t (i)], std::exp (-2 * delta * delta / e), 3e-7) << n << " " << i;

            const Real t = 2 * Real (i) / Real (n - 1) - 1;
            // Clamping at 0 keeps rounding near the ends from putting a negative number under the
            // root.
            const Real kaiserValue = besselI0Series (9.5L * std::sqrt (std::max (Real (0), 1 - t * t))) / besselI0Series (9.5L);
            EXPECT_NEAR (kaiser[std::size_t (i)], kaiserValue, 2e-7) << n << " " << i;

            const Real theta = 3.5L * pi * t;
            // Odd sizes have a sample at the centre, where the quotient is 0/0 and its limit 1 is
            // used.
            EXPECT_NEAR (sinc[std::size_t (i)], std::fabs (theta) < 1e-12L ? 1 : std::sin (theta) / theta, 2e-7) << n << " " << i;

            EXPECT_NEAR (triangle[std::size_t (i)], 1 - std::fabs (t), 2e-7) << n << " " << i;

            EXPECT_EQ (gauss[std::size_t (i)], gauss[std::size_t (n - 1 - i)]);
            EXPECT_EQ (kaiser[std::size_t (i)], kaiser[std::size_t (n - 1 - i)]);
        }
    }
}

TEST (BlockOpsWindows, BesselI0MeetsItsAccuracyAcrossEverySegment)
{
    // Every segment boundary (x = 4 sqrt(k) for y = x^2/16 = k, the integers 8..12 and 12.5, and
    // x = 60/k for z = k), each approached from both sides, plus a dense grid up to 700.
    std::vector<double> points { 0.0, 1e-300, 1e-8, 0.5, 10.0, 700.0 };
    const double boundaries[] = { 4.0, 4.0 * std::sqrt (2.0), 4.0 * std::sqrt (3.0), 8.0, 8.5, 9.0, 10.0, 11.0, 12.0, 12.5,
                                  15.0, 20.0, 30.0, 60.0 };
    for (double b : boundaries)
        for (double x : { std::nextafter (b, 0.0), b, std::nextafter (b, 1e9) })
            points.push_back (x);
    for (int i = 0; i <= 7000; ++i)
        points.push_back (0.1 * i + 0.013);

    for (double x : points)
    {
        const Real expected = besselI0Series (Real (x));
        const double actual = BlockOps::bessi0 (x);
        // The error is relative because I0 grows from 1 to about 1.5e302 over this range.
        ASSERT_LE (std::fabs ((Real (actual) - expected) / expected), 1e-14L) << "x = " << x;
        // I0 is even, and the sign of x must not change even the last bit.
        ASSERT_EQ (BlockOps::bessi0 (-x), actual) << "x = " << x;
    }
    EXPECT_NEAR (BlockOps::bessi0 (10.0), 2815.71663, 1e-5);
    EXPECT_EQ (BlockOps::bessi0 (0.0), 1.0);
    // I0(800) is of the order of e^800/71, beyond the largest double, so the result is infinity.
    EXPECT_EQ (BlockOps::bessi0 (800.0), HUGE_VAL);
    EXPECT_TRUE (std::isnan (BlockOps::bessi0 (std::nan (""))));
}

} // namespace
} // namespace BlockOpsWindowsTest
