#include "engine/dsp/filters/QRVIIRCoefficients.h"

#include "engine/dsp/filters/QRVFilterReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QRVIIRCoefficientsTest
{
namespace
{

using namespace QRVFilterReference;

namespace
{
    struct Design
    {
        double sampleRate;
        double frequency;
        double q;
        double gainDecibels;
    };

    const Design designs[] = {
        { 44100.0, 1000.0, 0.70710677, 6.0 },
        { 44100.0, 40.0, 4.0, -18.0 },
        { 44100.0, 9000.0, 0.35, 12.0 },
        { 48000.0, 250.0, 2.0, -3.0 },
        { 48000.0, 11000.0, 8.0, 24.0 },
        { 88200.0, 3000.0, 1.5, -12.0 },
        { 88200.0, 21000.0, 0.6, 9.0 },
        { 96000.0, 20.0, 0.9, 15.0 },
    };

    bool isStable (const QRVIIRCoefficients& c)
    {
        constexpr double slack = 1.0e-12;
        return std::abs (c.getA2()) <= 1.0 + slack && std::abs (c.getA1()) <= 1.0 + c.getA2() + slack;
    }

    bool isFinite (const QRVIIRCoefficients& c)
    {
        return std::isfinite (c.getB0()) && std::isfinite (c.getB1()) && std::isfinite (c.getB2())
            && std::isfinite (c.getA1()) && std::isfinite (c.getA2());
    }
}

// Every mode's set, evaluated from its fields, matches the bilinear-mapped analog prototype at the
// filter frequency, an octave below and an octave above (where that is below half the rate). The
// rational approximations of tan, sin and cos keep the two within a few parts in 1e5.
TEST (QRVIIRCoefficients, EveryModeMatchesItsAnalogPrototypeAtFHalfFAndDoubleF)
{
    for (int mode = 0; mode <= 11; ++mode)
    {
        for (const auto& design : designs)
        {
            const double gain = std::pow (10.0, design.gainDecibels / 20.0);
            QRVIIRCoefficients coefficients;
            coefficients.setCoefficients (static_cast<QRVFilterMode> (mode), design.sampleRate,
                                          design.frequency, design.q, gain);

            EXPECT_EQ (coefficients.getOrder(), isSecondOrder (mode) ? 2u : 1u);

            for (const double f : { design.frequency, design.frequency / 2.0, design.frequency * 2.0 })
            {
                if (f >= design.sampleRate / 2.0)
                    continue;

                const auto expected = std::abs (analogResponse (mode, design.sampleRate, design.frequency,
                                                                design.q, gain, f));
                const auto actual = std::abs (digitalResponse (coefficients, design.sampleRate, f));

                EXPECT_NEAR ((double) actual, (double) expected, 5.0e-5 * std::max (1.0L, expected) + 1.0e-7)
                    << "mode " << mode << ", fs " << design.sampleRate << ", f0 " << design.frequency
                    << ", Q " << design.q << ", at " << f << " Hz";
            }
        }
    }
}

// Landmarks of the recipes that the display and the bank rely on.
TEST (QRVIIRCoefficients, RecipeLandmarks)
{
    const double fs = 48000.0, f0 = 1000.0, q = 3.0;
    QRVIIRCoefficients c;

    // Band pass of mode 1 peaks at Q, mode 7 at 1.
    c.setCoefficients (QRVFilterMode::bandPass, fs, f0, q, 1.0);
    EXPECT_NEAR ((double) std::abs (digitalResponse (c, fs, f0)), q, 1.0e-4);
    c.setCoefficients (QRVFilterMode::bandPassUnity, fs, f0, q, 1.0);
    EXPECT_NEAR ((double) std::abs (digitalResponse (c, fs, f0)), 1.0, 1.0e-5);

    // A peak of gain 1 is flat: b0 = 1, b1 = a1, b2 = a2.
    c.setCoefficients (QRVFilterMode::peak, fs, f0, q, 1.0);
    EXPECT_EQ (c.getB0(), 1.0);
    EXPECT_EQ (c.getB1(), c.getA1());
    EXPECT_EQ (c.getB2(), c.getA2());

    // The shelves reach their gain at the far end and 1 at the other.
    const double gain = std::pow (10.0, 12.0 / 20.0);
    c.setCoefficients (QRVFilterMode::lowShelf, fs, f0, 0.70710677, gain);
    EXPECT_NEAR ((double) std::abs (digitalResponse (c, fs, 0.0)), gain, 1.0e-4);
    EXPECT_NEAR ((double) std::abs (digitalResponse (c, fs, fs / 2.0)), 1.0, 1.0e-4);
    c.setCoefficients (QRVFilterMode::highShelf, fs, f0, 0.70710677, gain);
    EXPECT_NEAR ((double) std::abs (digitalResponse (c, fs, 0.0)), 1.0, 1.0e-4);
    EXPECT_NEAR ((double) std::abs (digitalResponse (c, fs, fs / 2.0)), gain, 1.0e-4);

    // The first-order all pass writes b1 = (T + 1) / (T + 1) = 1 and no second-order terms.
    c.setCoefficients (QRVFilterMode::firstOrderAllPass, fs, f0, q, 1.0);
    EXPECT_EQ (c.getB1(), 1.0);
    EXPECT_EQ (c.getB2(), 0.0);
    EXPECT_EQ (c.getA2(), 0.0);
    EXPECT_EQ (c.getB0(), c.getA1());
}

TEST (QRVIIRCoefficients, NewSetPassesEverythingUnchanged)
{
    const QRVIIRCoefficients c;
    EXPECT_EQ (c.getOrder(), 0u);
    EXPECT_EQ (c.getB0(), 1.0);

    for (const double f : { 0.0, 100.0, 10000.0, 22049.0 })
        EXPECT_EQ ((double) std::abs (digitalResponse (c, 44100.0, f)), 1.0);
}

// Modes outside 0..11 and sample rates that are not positive numbers leave the set as it was.
TEST (QRVIIRCoefficients, UnknownModesAndUnusableRatesLeaveTheSetUnchanged)
{
    QRVIIRCoefficients c;
    c.setCoefficients (QRVFilterMode::peak, 44100.0, 1000.0, 1.0, 2.0);
    const auto before = c;

    c.setCoefficients (static_cast<QRVFilterMode> (12), 44100.0, 500.0, 1.0, 2.0);
    c.setCoefficients (static_cast<QRVFilterMode> (-1), 44100.0, 500.0, 1.0, 2.0);
    c.setCoefficients (QRVFilterMode::lowPass, 0.0, 500.0, 1.0, 2.0);
    c.setCoefficients (QRVFilterMode::lowPass, -44100.0, 500.0, 1.0, 2.0);
    c.setCoefficients (QRVFilterMode::lowPass, std::numeric_limits<double>::quiet_NaN(), 500.0, 1.0, 2.0);
    c.setCoefficients (QRVFilterMode::lowPass, std::numeric_limits<double>::infinity(), 500.0, 1.0, 2.0);
    c.setCoefficients (QRVFilterMode::lowPass, 44100.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0);

    EXPECT_EQ (c, before);
}

// Q at or below 0, gains at or below 0 (A = 0 divides by zero in the peak), and frequencies or
// values that are not finite are clamped: every mode still gives finite coefficients whose poles
// lie inside the unit circle.
TEST (QRVIIRCoefficients, UnsafeArgumentsNeverGiveNonFiniteOrUnstableSets)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double frequencies[] = { -inf, -1.0, 0.0, 1.0e-9, 1000.0, 22050.0, 44100.0, 1.0e30, inf };
    const double qs[] = { nan, -inf, -1.0, 0.0, 1.0e-30, 0.70710677, 1.0e30, inf };
    const double gains[] = { nan, -inf, -1.0, 0.0, 1.0e-30, 1.0, 1.0e30, inf };

    for (int mode = 0; mode <= 11; ++mode)
        for (const double f : frequencies)
            for (const double q : qs)
                for (const double gain : gains)
                {
                    QRVIIRCoefficients c;
                    c.setCoefficients (static_cast<QRVFilterMode> (mode), 44100.0, f, q, gain);
                    ASSERT_TRUE (isFinite (c) && isStable (c))
                        << "mode " << mode << ", f " << f << ", Q " << q << ", gain " << gain;
                }
}

// The approximations stay close to the maths library over the range the clamps allow.
TEST (QRVIIRCoefficients, RationalApproximationsTrackTheMathsLibrary)
{
    for (double x = 0.001; x <= 0.4999 * 3.141592653589793; x += 0.001)
        EXPECT_NEAR (QRVIIRCoefficients::fastTan (x) / std::tan (x), 1.0, 2.0e-5) << x;

    for (double x = -3.141592653589793; x <= 3.141592653589793; x += 0.001)
    {
        EXPECT_NEAR (QRVIIRCoefficients::fastSin (x), std::sin (x), 2.0e-5) << x;
        EXPECT_NEAR (QRVIIRCoefficients::fastCos (x), std::cos (x), 1.0e-4) << x;
    }
}

} // namespace
} // namespace QRVIIRCoefficientsTest
