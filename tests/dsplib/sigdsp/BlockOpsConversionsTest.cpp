/*
 * Checks the BlockOps routines that convert number types, interleave, map ranges, crossfade,
 * evaluate series, unwrap phases, find peaks and dips, and split values by a condition. Short
 * arrays with results worked by hand pin down rounding, ties, NaN and degenerate lengths. Longer
 * runs compare against direct formulas, those for the crossfades and series in long double. Many
 * routines replace their input, so tests that need the original values again keep a copy or
 * generate them a second time.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace BlockOpsConversionsTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::pi;
using sigdsp::reference::randomValues;
using sigdsp::reference::Real;

namespace
{
// Every ordered comparison with NaN is false, which decides where the peak search and the
// selection below put it.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

//==============================================================================
TEST (BlockOpsConversions, TypeConversionsAndStrides)
{
    // Halves round away from zero, values out of range saturate, and NaN gives INT_MIN.
    // 0.49999997f becomes 1, as it does when 0.5 is added in float: the sum lies midway between
    // two floats and rounds to 1. The last value, 2^31 - 128, is the largest float that fits an
    // int.
    const float r[] = { 2.5f, -2.5f, 0.49999997f, 3e9f, -3e9f, notANumber, -0.5f, 2147483520.0f };
    int rounded[8];
    BlockOps::ftoi (rounded, r, 8);
    EXPECT_EQ (std::vector<int> (rounded, rounded + 8),
               (std::vector<int> { 3, -3, 1, INT_MAX, INT_MIN, INT_MIN, -1, 2147483520 }));

    const double wide[] = { 0.1, 1e300, -1e-300 };
    float narrow[3];
    // 0.1 rounds to the nearest float, 1e300 overflows to infinity and -1e-300 underflows to zero.
    // The comparison with -0.0f accepts a zero of either sign.
    BlockOps::dtof (narrow, wide, 3);
    EXPECT_EQ (narrow[0], 0.1f);
    EXPECT_EQ (narrow[1], HUGE_VALF);
    EXPECT_EQ (narrow[2], -0.0f);
    double back[3];
    BlockOps::ftod (back, narrow, 3);
    EXPECT_EQ (back[0], double (0.1f));
    // 16777217 is 2^24 + 1, which a float cannot hold; the tie goes to the even neighbour 2^24.
    const int integers[] = { 16777217, -3 };
    float fromInt[2];
    BlockOps::itof (fromInt, integers, 2);
    EXPECT_EQ (fromInt[0], 16777216.0f);
    EXPECT_EQ (fromInt[1], -3.0f);

    std::vector<float> d (8, 0.0f);
    const float channel[] = { 1, 2, 3, 4 };
    // With stride 2 and offset 1, value i goes to index 2i + 1 and the other channel is left
    // alone.
    BlockOps::interleave (d.data(), channel, 4, 2, 1);
    EXPECT_EQ (d, (std::vector<float> { 0, 1, 0, 2, 0, 3, 0, 4 }));
    float readBack[4];
    BlockOps::deinterleave (readBack, d.data(), 4, 2, 1);
    EXPECT_EQ (std::vector<float> (readBack, readBack + 4), std::vector<float> (channel, channel + 4));
}

TEST (BlockOpsConversions, MapsAndCrossfades)
{
    float m[] = { 0, 5, 10 };
    // The upper bound comes before the lower in both ranges, target first: 0..10 maps to -1..1, so
    // 5 gives 0.
    BlockOps::maplin (m, 3, 1.0f, -1.0f, 10.0f, 0.0f);
    EXPECT_EQ (std::vector<float> (m, m + 3), (std::vector<float> { -1, 0, 1 }));
    float degenerate[] = { -4, 0, 1e6f };
    // A source range of zero width has no slope, so every value becomes the middle of the target
    // range, (2 + 4) / 2 = 3.
    BlockOps::maplin (degenerate, 3, 2.0f, 4.0f, 7.0f, 7.0f);
    EXPECT_EQ (std::vector<float> (degenerate, degenerate + 3), (std::vector<float> (3, 3.0f)));

    std::vector<float> from (5, 0.0f);
    const std::vector<float> to (5, 1.0f);
    // The weight of sample i is i / (n - 1), so both ends are reached exactly: 0, 1/4, 2/4, 3/4,
    // 1.
    BlockOps::xfade (from.data(), to.data(), 5);
    EXPECT_EQ (from, (std::vector<float> { 0, 0.25f, 0.5f, 0.75f, 1 }));
    float single[] = { 2.0f };
    const float other[] = { 4.0f };
    // For one sample n - 1 is 0, and the result is the average of both inputs.
    BlockOps::xfade (single, other, 1);
    EXPECT_EQ (single[0], 3.0f);

    float weighted[] = { 1, 1, 1 };
    const float targets[] = { 3, 3, 3 }, weights[] = { 0, 0.5f, 1 };
    BlockOps::xfade (weighted, targets, weights, 3);
    EXPECT_EQ (std::vector<float> (weighted, weighted + 3), (std::vector<float> { 1, 2, 3 }));

    std::vector<float> power (3, 1.0f);
    const std::vector<float> silent (3, 0.0f);
    // The weights are a cosine and a sine over a quarter turn, so the middle sample gets cos (pi /
    // 4) = 0.7071. The end is compared with a tolerance because a computed cos (pi / 2) need not
    // be exactly zero.
    BlockOps::pxfade (power.data(), silent.data(), 3);
    EXPECT_EQ (power[0], 1.0f);
    EXPECT_FLOAT_EQ (power[1], 0.70710677f);
    EXPECT_NEAR (power[2], 0.0f, 1e-7f);

    // Constant power over a long fade: cos^2 + sin^2 = 1 at every sample.
    const int n = 1000;
    // Fading ones to zeros exposes the cosine weight alone, and fading zeros to ones the sine
    // weight.
    std::vector<float> cosines (n, 1.0f), sines (n, 0.0f);
    const std::vector<float> ones (n, 1.0f), zeros (n, 0.0f);
    BlockOps::pxfade (cosines.data(), zeros.data(), n);
    BlockOps::pxfade (sines.data(), ones.data(), n);
    for (int i = 0; i < n; ++i)
    {
        const Real theta = pi / 2 * Real (i) / Real (n - 1);
        ASSERT_NEAR (cosines[std::size_t (i)], std::cos (theta), 1e-7) << i;
        ASSERT_NEAR (sines[std::size_t (i)], std::sin (theta), 1e-7) << i;
    }
}

//==============================================================================
TEST (BlockOpsConversions, SeriesEvaluationWorkedExamples)
{
    float constant[] = { 5, -2 };
    const float p0[] = { 7 };
    // Degree 0 uses one coefficient, and the input value no longer matters.
    BlockOps::polyval (constant, 2, p0, 0);
    EXPECT_EQ (std::vector<float> (constant, constant + 2), (std::vector<float> { 7, 7 }));
    float x[] = { 2 };
    const float p[] = { 1, 2, 3 };
    // Coefficients run from the constant term upwards: 1 + 2 * 2 + 3 * 4 = 17.
    BlockOps::polyval (x, 1, p, 2);
    EXPECT_EQ (x[0], 17.0f);

    float z[] = { 0, 1 };
    const double square[] = { 0, 0, 1 };
    BlockOps::cpxpolyval (z, 1, square, 2);
    EXPECT_EQ (z[0], -1.0f);
    EXPECT_EQ (z[1], 0.0f);

    float c[] = { 0.5f };
    const float t2[] = { 0, 0, 1 };
    // Only the second Chebyshev polynomial has a weight: 2 * 0.5^2 - 1 = -0.5.
    BlockOps::chebyval (c, 1, t2, 2);
    EXPECT_FLOAT_EQ (c[0], -0.5f);
}

TEST (BlockOpsConversions, SeriesEvaluationAgreesWithDirectSums)
{
    // A series of degree deg reads deg + 1 coefficients, so nine cover the highest degree, 8.
    const auto coefficients = randomValues<double> (9, 11);
    std::vector<float> pf (coefficients.begin(), coefficients.end());
    const auto points = randomValues<float> (200, 12);
    for (int deg : { 0, 1, 2, 3, 8 })
    {
        auto single = points, twice = points, cheb = points;
        BlockOps::polyval (single.data(), 200, pf.data(), deg);
        BlockOps::polyval (twice.data(), 200, coefficients.data(), deg);
        BlockOps::chebyval (cheb.data(), 200, coefficients.data(), deg);
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            Real power = 0, chebyshev = 0;
            for (int k = deg; k >= 0; --k)
                power = power * points[i] + Real (pf[std::size_t (k)]);
            // cos (k acos x) equals the Chebyshev polynomial of degree k only for x in [-1, 1], so
            // the points must lie there; acos gives NaN outside.
            for (int k = 0; k <= deg; ++k)
                chebyshev += Real (coefficients[std::size_t (k)]) * std::cos (k * std::acos (Real (points[i])));
            ASSERT_NEAR (single[i], double (power), 2e-6) << deg << " " << i;
            ASSERT_NEAR (twice[i], double (power), 2e-7) << deg << " " << i;
            ASSERT_NEAR (cheb[i], double (chebyshev), 2e-7) << deg << " " << i;
        }

        // Complex points against complex Horner in long double.
        auto zs = randomValues<float> (400, 13);
        // This copy must be taken before the next call overwrites zs.
        auto zf = zs;
        BlockOps::cpxpolyval (zs.data(), 200, coefficients.data(), deg);
        BlockOps::cpxpolyval (zf.data(), 200, pf.data(), deg);
        // The inputs are gone by now, so they are generated again; this relies on the same
        // arguments giving the same values.
        const auto original = randomValues<float> (400, 13);
        for (std::size_t i = 0; i < 200; ++i)
        {
            const std::complex<Real> point (original[2 * i], original[2 * i + 1]);
            std::complex<Real> value = 0;
            for (int k = deg; k >= 0; --k)
                value = value * point + Real (coefficients[std::size_t (k)]);
            ASSERT_NEAR (zs[2 * i], double (value.real()), 5e-7) << deg << " " << i;
            ASSERT_NEAR (zs[2 * i + 1], double (value.imag()), 5e-7) << deg << " " << i;
            // The float coefficients were rounded, so this run gets a limit ten times as wide.
            ASSERT_NEAR (zf[2 * i], double (value.real()), 5e-6) << deg << " " << i;
            ASSERT_NEAR (zf[2 * i + 1], double (value.imag()), 5e-6) << deg << " " << i;
        }
    }
}

//==============================================================================
TEST (BlockOpsConversions, UnwrapRemovesWholeTurns)
{
    float small[] = { 3.0f, -3.0f };
    // The step of -6 is below -pi, so a turn is added: -3 + 6.2831853 = 3.2831853.
    BlockOps::unwrap (small, 2);
    EXPECT_EQ (small[0], 3.0f);
    EXPECT_FLOAT_EQ (small[1], 3.2831855f);

    float sevenPi[] = { 0.0f, float (7 * M_PI) };
    // 7 pi is midway between two whole turns, and the tie must end at +pi, not -pi.
    BlockOps::unwrap (sevenPi, 2);
    EXPECT_NEAR (sevenPi[1], M_PI, 1e-5);

    float largeJump[] = { 0.0f, float (40.5 * M_PI) };
    // Twenty turns come off: 40.5 pi - 40 pi = pi / 2.
    BlockOps::unwrap (largeJump, 2);
    EXPECT_NEAR (largeJump[1], M_PI / 2, 1e-4);

    // A ramp comes back as the ramp with steps reduced to (-pi, pi], whether it was wrapped or
    // jumps by many turns between samples (the large-jump path).
    for (const double slope : { 0.3, -2.9, 2.0 * M_PI * 13 + 0.7, -2.0 * M_PI * 30 - 1.1 })
        for (const bool wrapped : { true, false })
        {
            std::vector<float> phase (50);
            for (std::size_t i = 0; i < phase.size(); ++i)
                phase[i] = float (wrapped ? std::remainder (slope * double (i), 2 * M_PI) : slope * double (i));
            // The steepest unwrapped ramp reaches about 9300, where neighbouring floats are about
            // 0.001 apart, which is why the steps are only held to 2e-3.
            BlockOps::unwrap (phase.data(), 50);
            const double step = std::remainder (slope, 2 * M_PI);
            for (std::size_t i = 1; i < phase.size(); ++i)
                ASSERT_NEAR (phase[i] - phase[i - 1], step, 2e-3) << slope << " " << wrapped << " " << i;
        }
}

TEST (BlockOpsConversions, PeaksDipsAndSelection)
{
    int idx[4];
    const float plateau[] = { 0, 1, 1, 0 };
    // A flat top reports its last sample: a peak may equal the sample before it but must exceed
    // the one after.
    ASSERT_EQ (BlockOps::findpeaks (plateau, idx, 4), 1);
    EXPECT_EQ (idx[0], 2);
    const float bottom[] = { 1, 0, 0, 1 };
    // A flat bottom reports its first sample instead: a dip must be below the sample before it but
    // may equal the one after.
    ASSERT_EQ (BlockOps::finddips (bottom, idx, 4), 1);
    EXPECT_EQ (idx[0], 1);
    const float twoPeaks[] = { 0, 1, 0, 1, 0 };
    ASSERT_EQ (BlockOps::findpeaks (twoPeaks, idx, 5), 2);
    EXPECT_EQ (idx[0], 1);
    EXPECT_EQ (idx[1], 3);
    const float withNan[] = { 0, notANumber, 0, 2, 1 };
    // NaN is neither a peak itself nor lets its neighbour count as one, so only the 2 is found.
    ASSERT_EQ (BlockOps::findpeaks (withNan, idx, 5), 1);
    EXPECT_EQ (idx[0], 3);
    // Two samples have no inner sample with a neighbour on each side.
    EXPECT_EQ (BlockOps::findpeaks (twoPeaks, idx, 2), 0);

    const float src[] = { 10, 11, 12, 13 };
    const float cond[] = { 1, -1, 0, 2 };
    float pos[4], neg[4];
    int ipos[4] = { -1, -1, -1, -1 }, ineg[4] = { -1, -1, -1, -1 };
    // Only conditions above zero count as positive, so the 0 goes with the negatives. The return
    // value is the number of positives, and the order of the source is kept.
    EXPECT_EQ (BlockOps::select (src, cond, pos, nullptr, nullptr, nullptr, 4), 2);
    EXPECT_EQ (pos[0], 10.0f);
    EXPECT_EQ (pos[1], 13.0f);
    EXPECT_EQ (BlockOps::select (src, cond, pos, neg, nullptr, nullptr, 4), 2);
    EXPECT_EQ (neg[0], 11.0f);
    EXPECT_EQ (neg[1], 12.0f);
    EXPECT_EQ (ipos[0], -1); // values mode writes no indices

    EXPECT_EQ (BlockOps::select (src, cond, pos, neg, ipos, ineg, 4), 2);
    EXPECT_EQ (ipos[1], 3);
    EXPECT_EQ (ineg[0], 1);
    const float nanCondition[] = { notANumber, 1, -1, 1 };
    // NaN is not above zero, so index 0 lands among the negatives.
    EXPECT_EQ (BlockOps::select (src, nanCondition, nullptr, neg, ipos, ineg, 4), 2); // indices only
    EXPECT_EQ (std::vector<int> (ipos, ipos + 2), (std::vector<int> { 1, 3 }));
    EXPECT_EQ (std::vector<int> (ineg, ineg + 2), (std::vector<int> { 0, 2 }));
}

} // namespace
} // namespace BlockOpsConversionsTest
