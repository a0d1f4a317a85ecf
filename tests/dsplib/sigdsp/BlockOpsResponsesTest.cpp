/*
 * Checks the frequency response and group delay routines of BlockOps for digital and analogue
 * filters. Hand-worked filters come first, then higher-order ones compared with B/A evaluated in
 * long double by the helpers below. Those helpers evaluate both polynomials at one complex point,
 * which is the only difference between the digital and analogue cases. Frequencies are ordinary
 * ones, cycles per sample or hertz, and the analogue routines overwrite their frequency array with
 * 2 pi f, so a test that needs the original values keeps a copy.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace BlockOpsResponsesTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::pi;
using sigdsp::reference::Real;

namespace
{
using Complex = std::complex<Real>;

// Horner evaluation from the highest power down, with c[k] multiplying v^k: { 1, 2, 3 } becomes
// (3v + 2)v + 1. An empty list gives 0.
template <typename T>
Complex polynomialAt (const std::vector<T>& c, Complex v)
{
    Complex value = 0;
    for (std::size_t k = c.size(); k-- > 0;)
        value = value * v + Real (c[k]);
    return value;
}

/** H(v) = B(v)/A(v) evaluated directly in long double. */
template <typename T>
Complex response (const std::vector<T>& a, const std::vector<T>& b, Complex v)
{
    return polynomialAt (b, v) / polynomialAt (a, v);
}

Complex digitalPoint (Real f)
{
    return std::polar (Real (1), -2 * pi * f);
}

// The variable is s = i 2 pi f, a point on the imaginary axis.
Complex analoguePoint (Real f)
{
    return { 0, 2 * pi * f };
}

/** The phase difference reduced to (-pi, pi]. */
Real wrappedDifference (Real a, Real b)
{
    return std::remainder (a - b, 2 * pi);
}
} // namespace

//==============================================================================
TEST (BlockOpsResponses, WorkedExamples)
{
    const float f[] = { 0.0f, 0.25f, 0.5f };
    float mag[3], phase[3];
    // The integer after each coefficient array is its order, one less than its length. With A = 1
    // and B = z^-1 the magnitude is 1 and the phase is -2 pi f.
    const double one[] = { 1 }, delay[] = { 0, 1 };
    BlockOps::freqz (mag, phase, f, 3, one, 0, delay, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (mag[k], 1.0f, 1e-6f) << k;
    EXPECT_NEAR (phase[0], 0.0f, 1e-6f);
    EXPECT_NEAR (phase[1], -M_PI / 2, 1e-6);
    // The phase carries on from -pi/2 to -pi here instead of jumping to +pi.
    EXPECT_NEAR (phase[2], -M_PI, 1e-6);

    const double two[] = { 2 };
    BlockOps::freqz (mag, phase, f, 3, two, 0, one, 0);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (mag[k], 0.5f);
        EXPECT_EQ (phase[k], 0.0f);
    }

    float gd[3];
    // Group delay is in samples, so a one-sample delay gives 1 at each frequency.
    BlockOps::gdelz (gd, f, 3, one, 0, delay, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (gd[k], 1.0f, 1e-6f) << k;
    const double pair[] = { 1, 1 };
    // 1 + z^-1 is zero at f = 0.5, where its group delay is 0/0, so the list stops short of it.
    // Below that its phase is -pi f, a delay of half a sample.
    const float below[] = { 0.0f, 0.1f, 0.3f, 0.45f };
    float gd2[4];
    BlockOps::gdelz (gd2, below, 4, one, 0, pair, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (gd2[k], 0.5f, 1e-5f) << k;

    // H(s) = 1/(s + 1).
    const float lowPass[] = { 1, 1 }, unity[] = { 1 };
    // This frequency makes 2 pi f equal 1, where 1/(1 + i) has magnitude 1/sqrt 2 and phase -pi/4.
    float cutoff[] = { float (1 / (2 * M_PI)) };
    BlockOps::freqs (mag, phase, cutoff, 1, lowPass, 1, unity, 0);
    EXPECT_FLOAT_EQ (mag[0], 0.70710677f);
    EXPECT_FLOAT_EQ (phase[0], float (-M_PI / 4));
    EXPECT_FLOAT_EQ (cutoff[0], 1.0f); // overwritten with 2 pi f

    float hz[] = { 0.0f, 0.05f, 0.3f, 2.0f };
    BlockOps::gdels (gd2, hz, 4, lowPass, 1, unity, 0);
    for (int k = 0; k < 4; ++k)
    {
        const double w = double (hz[k]); // already angular after the call
        EXPECT_NEAR (gd2[k], 1.0 / (1.0 + w * w), 1e-6) << k;
    }
    EXPECT_EQ (gd2[0], 1.0f);

    // A zero of the denominator on the list: non-finite there only.
    const double zeroAtDc[] = { 1, -1 };
    // A = 1 - z^-1 is 0 at f = 0, 1 + i at 0.25 and 2 at 0.5, which gives the magnitudes 1/sqrt 2
    // and 0.5 for the last two.
    BlockOps::freqz (mag, phase, f, 3, zeroAtDc, 1, one, 0);
    EXPECT_FALSE (std::isfinite (mag[0]));
    EXPECT_FLOAT_EQ (mag[1], float (M_SQRT1_2));
    EXPECT_FLOAT_EQ (mag[2], 0.5f);
}

TEST (BlockOpsResponses, DigitalResponsesAgreeWithTheRationalFunction)
{
    // A fourth-order resonant filter: pole pairs at radius 0.9, angle 0.5 and radius 0.8, angle
    // 1.5, and a symmetric numerator whose zeros lie on the unit circle.
    const double c1 = -2 * 0.9 * std::cos (0.5), c2 = 0.81, e1 = -2 * 0.8 * std::cos (1.5), e2 = 0.64;
    // The product (1 + c1 v + c2 v^2)(1 + e1 v + e2 v^2) multiplied out, lowest power first.
    const std::vector<double> a { 1, c1 + e1, c2 + c1 * e1 + e2, c1 * e2 + c2 * e1, c2 * e2 };
    const std::vector<double> b { 0.05, 0.02, -0.03, 0.02, 0.05 };
    const int n = 513;
    std::vector<float> f (n), mag (n), phase (n), gd (n);
    for (int k = 0; k < n; ++k)
        f[std::size_t (k)] = 0.5f * float (k) / float (n - 1);
    BlockOps::freqz (mag.data(), phase.data(), f.data(), n, a.data(), 4, b.data(), 4);
    BlockOps::gdelz (gd.data(), f.data(), n, a.data(), 4, b.data(), 4);
    EXPECT_EQ (f.back(), 0.5f); // unchanged

    for (int k = 0; k < n; ++k)
    {
        const Real fk = f[std::size_t (k)];
        const Complex h = response (a, b, digitalPoint (fk));
        const Real magnitude = std::abs (h);
        // The tolerance is absolute while the magnitude is below 1 and relative above it, so the
        // resonant peaks do not fail on float rounding.
        ASSERT_NEAR (mag[std::size_t (k)], double (magnitude), 2e-6 * double (std::max (Real (1), magnitude))) << k;
        // Near the zeros on the unit circle the response almost vanishes and its angle is
        // ill-conditioned, so the phase is compared only away from them.
        if (magnitude > 1e-4)
        {
            ASSERT_NEAR (double (wrappedDifference (phase[std::size_t (k)], std::arg (h))), 0.0, 1e-4) << k;
        }
        if (k > 0)
        {
            ASSERT_LE (std::fabs (phase[std::size_t (k)] - phase[std::size_t (k - 1)]), 3.1415927f) << k; // unwrapped
        }

        // Group delay as -d(phase)/d(omega), by a central difference of the long double phase.
        const Real step = 1e-7L;
        // The angle of the ratio is the phase change across the interval. Subtracting two separate
        // angles could pick up a false 2 pi where one of them wraps.
        const Real slope = std::arg (response (a, b, digitalPoint (fk + step)) / response (a, b, digitalPoint (fk - step))) / (2 * step);
        const Real delay = -slope / (2 * pi);
        if (magnitude > 1e-3)
        {
            ASSERT_NEAR (gd[std::size_t (k)], double (delay), 2e-4 * std::max (1.0, std::fabs (double (delay)))) << k;
        }
    }
}

TEST (BlockOpsResponses, AnalogueResponsesAgreeWithTheRationalFunction)
{
    // A third-order low-pass (Butterworth at 1 rad/s) with one zero.
    const std::vector<float> a { 1, 2, 2, 1 };
    const std::vector<float> b { 1, 0.25f };
    const int n = 200;
    std::vector<float> f (n), mag (n), phase (n), gd (n), original (n);
    // A geometric grid from 0.002 to about 4.9 Hz, so both sides of the corner near 0.16 Hz are
    // covered.
    for (int k = 0; k < n; ++k)
        original[std::size_t (k)] = 0.002f * std::pow (1.04f, float (k));
    f = original;
    BlockOps::freqs (mag.data(), phase.data(), f.data(), n, a.data(), 3, b.data(), 1);
    auto g = original;
    BlockOps::gdels (gd.data(), g.data(), n, a.data(), 3, b.data(), 1);

    for (int k = 0; k < n; ++k)
    {
        const Real fk = original[std::size_t (k)];
        EXPECT_FLOAT_EQ (f[std::size_t (k)], original[std::size_t (k)] * 6.2831855f);
        EXPECT_EQ (g[std::size_t (k)], f[std::size_t (k)]);
        const Complex h = response (a, b, analoguePoint (fk));
        ASSERT_NEAR (mag[std::size_t (k)], double (std::abs (h)), 2e-6 * std::max (1.0, double (std::abs (h)))) << k;
        ASSERT_NEAR (double (wrappedDifference (phase[std::size_t (k)], std::arg (h))), 0.0, 2e-5) << k;

        // The step grows with the frequency because the grid spans more than three decades.
        const Real step = fk * 1e-6L;
        const Real slope = std::arg (response (a, b, analoguePoint (fk + step)) / response (a, b, analoguePoint (fk - step))) / (2 * step);
        const Real delay = -slope / (2 * pi);
        ASSERT_NEAR (gd[std::size_t (k)], double (delay), 1e-4 * std::max (1.0, std::fabs (double (delay)))) << k;
    }
    // The phase of a third-order low-pass with a zero runs past -pi: it has been unwrapped.
    EXPECT_LT (phase.back(), -3.1415927f);
}

} // namespace
} // namespace BlockOpsResponsesTest
