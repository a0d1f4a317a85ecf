#include "engine/dsp/filters/QRVIIRCoefficients.h"
#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"

#include "engine/dsp/filters/QRVFilterReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <iostream>
#include <vector>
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

namespace
{
    using L = long double;

    struct Plain { L b0, b1, b2, a1, a2; };

    /** The peak (4) and shelf (5, 6) formulas as written, sine and cosine by the recipes'
        approximations, in long double. */
    Plain plain (int mode, L fs, L f, L Q, L g)
    {
        const L w = 2.0L * 3.141592653589793238L * std::max (f, 2.0L) / fs;
        const L x2 = w * w;
        const L sinW = -w * (-11511339840.0L + x2 * (1640635920.0L + x2 * (-52785432.0L + x2 * 479249.0L)))
                     / (11511339840.0L + x2 * (277920720.0L + x2 * (3177720.0L + x2 * 18361.0L)));
        const L cosW = -(-39251520.0L + x2 * (18471600.0L + x2 * (-1075032.0L + 14615.0L * x2)))
                     / (39251520.0L + x2 * (1154160.0L + x2 * (16632.0L + x2 * 127.0L)));
        const L A = std::sqrt (g);

        if (mode == 4)
        {
            const L alpha = sinW / (2.0L * Q), a0 = 1.0L + alpha / A;
            return Plain { (1.0L + alpha * A) / a0, -2.0L * cosW / a0, (1.0L - alpha * A) / a0, -2.0L * cosW / a0, (1.0L - alpha / A) / a0 };
        }

        const L beta = std::sqrt (A) * sinW / Q;
        const L sign = mode == 5 ? 1.0L : -1.0L;   // the high shelf is the low one with cos w negated
        const L a0 = (A + 1.0L) + sign * (A - 1.0L) * cosW + beta;
        return Plain { A * ((A + 1.0L) - sign * (A - 1.0L) * cosW + beta) / a0,
                       sign * 2.0L * A * ((A - 1.0L) - sign * (A + 1.0L) * cosW) / a0,
                       A * ((A + 1.0L) - sign * (A - 1.0L) * cosW - beta) / a0,
                       -sign * 2.0L * ((A - 1.0L) + sign * (A + 1.0L) * cosW) / a0,
                       ((A + 1.0L) + sign * (A - 1.0L) * cosW - beta) / a0 };
    }

    /** The roots of z^2 + c1 z + c2. */
    std::array<std::complex<L>, 2> roots (L c1, L c2)
    {
        const std::complex<L> root = std::sqrt (std::complex<L> (c1 * c1 / 4.0L - c2, 0.0L));
        return { -c1 / 2.0L + root, -c1 / 2.0L - root };
    }

    /** The radius within which the recipes keep a root at the angle of z: 1 - margin x t, t
        rising from 0 at 0.75 pi to 1 at pi, linearly in the cosine. */
    L radiusBound (std::complex<L> z)
    {
        using namespace QRVIIRCoefficientsDefines;
        const L cosine = std::cos (std::arg (z));
        const L t = std::clamp ((L) ((nyquistRegionCosine - cosine) / (1.0L + nyquistRegionCosine)), 0.0L, 1.0L);
        return 1.0L - (L) nyquistRootMargin * t;
    }

    /** Whether the set's poles or zeros lie beyond the bound (by more than rounding). */
    bool beyondBound (L b0, L b1, L b2, L a1, L a2, L slack)
    {
        for (const auto& z : roots (a1, a2))
            if (std::abs (z) > radiusBound (z) + slack)
                return true;
        for (const auto& z : roots (b1 / b0, b2 / b0))
            if (std::abs (z) > radiusBound (z) + slack)
                return true;
        return false;
    }
}

// The peak and shelf sets are the plain formulas (sine and cosine by their approximations, each
// coefficient divided by a0), made with one division: set by set they agree with the plain
// formulas worked in long double, and a glide through a section in double, its set remade every
// sample, gives the plain formulas' samples within 1e-9. (Sets whose roots near half the rate lie
// beyond their bound are not the plain formulas: see the next test.)
TEST (QRVIIRCoefficients, PeakAndShelfSetsAreThePlainFormulas)
{
    const double rates[] = { 44100.0, 96000.0 };
    const double frequencies[] = { 2.5, 31.0, 100.0, 1000.0, 9000.0, 21000.0 };
    const double qs[] = { 0.1, 0.70710677, 1.0, 4.0, 30.0 };
    const double decibels[] = { -36.0, -6.0, 0.0, 0.5, 6.0, 36.0 };

    for (const int mode : { 4, 5, 6 })
        for (const double fs : rates)
            for (const double f : frequencies)
                for (const double q : qs)
                    for (const double dB : decibels)
                    {
                        const double g = std::pow (10.0, dB / 20.0);
                        QRVIIRCoefficients c;
                        c.setCoefficients (static_cast<QRVFilterMode> (mode), fs, f, q, g);
                        const auto p = plain (mode, fs, f, q, g);
                        if (beyondBound (p.b0, p.b1, p.b2, p.a1, p.a2, 0.0L))
                        {
                            // Only near half the rate.
                            EXPECT_GT (f / fs, 0.375) << "mode " << mode << ", fs " << fs << ", f " << f;
                            continue;
                        }

                        const double made[] { c.getB0(), c.getB1(), c.getB2(), c.getA1(), c.getA2() };
                        const L expected[] { p.b0, p.b1, p.b2, p.a1, p.a2 };

                        for (int k = 0; k < 5; ++k)
                            ASSERT_NEAR (made[k], (double) expected[k], 1.0e-13 * std::max (1.0L, std::abs (expected[k])))
                                << "mode " << mode << ", fs " << fs << ", f " << f << ", Q " << q << ", " << dB << " dB, coefficient " << k;
                    }

    // A glide as the bank makes it while Morph moves: 1000 samples from 100 Hz, +6 dB, Q 1 to
    // 12.8 kHz, -6 dB, Q 3 at 96 kHz, the set remade every sample.
    for (const int mode : { 4, 5, 6 })
    {
        double s1 = 0.0, s2 = 0.0;
        L p1 = 0.0L, p2 = 0.0L;
        double worst = 0.0;
        unsigned seed = 1;

        for (int n = 0; n < 1000; ++n)
        {
            const double t = n / 999.0;
            const double f = 100.0 * std::pow (128.0, t), q = 1.0 + 2.0 * t, g = std::pow (10.0, (6.0 - 12.0 * t) / 20.0);
            seed = seed * 1664525u + 1013904223u;
            const double x = (double) (seed >> 8) / 16777216.0 - 0.5;

            QRVIIRCoefficients c;
            c.setCoefficients (static_cast<QRVFilterMode> (mode), 96000.0, f, q, g);
            const double y = c.getB0() * x + s1;
            s1 = c.getB1() * x + s2 - c.getA1() * y;
            s2 = c.getB2() * x - c.getA2() * y;

            const auto p = plain (mode, 96000.0L, f, q, g);
            const L yp = p.b0 * x + p1;
            p1 = p.b1 * x + p2 - p.a1 * yp;
            p2 = p.b2 * x - p.a2 * yp;

            worst = std::max (worst, (double) std::abs (y - yp));
        }

        EXPECT_LE (worst, 1.0e-9) << "mode " << mode;
    }
}

// Peaks and shelves whose poles or zeros lie near half the rate keep them within the radius
// bound (1 - 0.01 t, t rising from 0 at 0.75 pi to 1 at pi), over the whole range the recipes
// take; at the bank's rates (88.2 kHz and above) the response from 10 Hz to 20 kHz stays within
// 0.001 dB of the plain formulas' for every gain and Q the plug-in makes (Q 0.0005 to 16700,
// -100 to +100 dB), the gain at 0 Hz exactly; a flat peak stays exactly flat.
TEST (QRVIIRCoefficients, RootsNearHalfTheRateStayWithinTheirBoundAndTheAudibleBandKeepsItsResponse)
{
    const double rates[] = { 88200.0, 96000.0, 192000.0 };
    const double ratios[] = { 20.0 / 88200.0, 1000.0 / 88200.0, 8000.0 / 88200.0, 0.227, 0.34, 0.4, 0.45, 0.48, 0.4975 };
    const double qs[] = { 1.0e-6, 5.0e-4, 0.1, 0.70710678, 10.0, 1000.0, 16700.0, 1.0e6 };
    const double decibels[] = { -100.0, -72.0, -24.0, -6.0, 0.0, 6.0, 24.0, 100.0 };

    int moved = 0;
    double worstDecibels = 0.0;

    for (const int mode : { 4, 5, 6 })
        for (const double fs : rates)
            for (const double ratio : ratios)
                for (const double q : qs)
                    for (const double dB : decibels)
                    {
                        const double f = ratio * fs, g = std::pow (10.0, dB / 20.0);
                        QRVIIRCoefficients c;
                        c.setCoefficients (static_cast<QRVFilterMode> (mode), fs, f, q, g);
                        const L b0 = c.getB0(), b1 = c.getB1(), b2 = c.getB2(), a1 = c.getA1(), a2 = c.getA2();
                        const auto p = plain (mode, fs, f, q, g);
                        const bool wasBeyond = beyondBound (p.b0, p.b1, p.b2, p.a1, p.a2, 1.0e-12L);
                        moved += wasBeyond ? 1 : 0;

                        // A double root (a bounded pair meets the axis there) is known only to the
                        // square root of the coefficients' rounding.
                        ASSERT_FALSE (beyondBound (b0, b1, b2, a1, a2, 1.0e-7L))
                            << "mode " << mode << ", fs " << fs << ", f " << f << ", Q " << q << ", " << dB << " dB";

                        if (q < 5.0e-4 || q > 16700.0)
                            continue;

                        // A set that moved: 0 Hz as it was (within 1e-5 dB: a peak at 20 Hz has
                        // its own rounding there). Every set: 10 Hz to 20 kHz.
                        const auto response = [] (L n0, L n1, L n2, L d1, L d2, L w)
                        {
                            const std::complex<L> z1 = std::polar (1.0L, -w), z2 = z1 * z1;
                            return std::abs ((n0 + n1 * z1 + n2 * z2) / (1.0L + d1 * z1 + d2 * z2));
                        };
                        if (wasBeyond)
                        {
                            EXPECT_NEAR ((double) (response (b0, b1, b2, a1, a2, 0.0L) / response (p.b0, p.b1, p.b2, p.a1, p.a2, 0.0L)), 1.0, 1.0e-6)
                                << "mode " << mode << ", fs " << fs << ", f " << f << ", Q " << q << ", " << dB << " dB";
                        }

                        for (int k = 0; k <= 200; ++k)
                        {
                            const L hz = 10.0L * std::pow (2000.0L, (L) k / 200.0L);
                            const L w = 2.0L * pi * hz / (L) fs;
                            const double difference = (double) (20.0L * std::log10 (response (b0, b1, b2, a1, a2, w) / response (p.b0, p.b1, p.b2, p.a1, p.a2, w)));
                            worstDecibels = std::max (worstDecibels, std::abs (difference));
                            ASSERT_LE (std::abs (difference), 0.001)
                                << "mode " << mode << ", fs " << fs << ", f " << f << ", Q " << q << ", " << dB << " dB, at " << (double) hz << " Hz";
                        }
                    }

    // The table reaches the bound often: the sets near half the rate of high Q or large gain.
    EXPECT_GT (moved, 200);
    std::cout << "[ bound    ] " << moved << " sets moved; worst change from 10 Hz to 20 kHz " << worstDecibels << " dB" << std::endl;

    // A flat peak near the top, its roots far beyond the bound, stays exactly flat.
    QRVIIRCoefficients flat;
    flat.setCoefficients (QRVFilterMode::peak, 88200.0, 43800.0, 1000.0, 1.0);
    EXPECT_EQ (flat.getB0(), 1.0);
    EXPECT_EQ (flat.getB1(), flat.getA1());
    EXPECT_EQ (flat.getB2(), flat.getA2());
    EXPECT_LT (std::sqrt (flat.getA2()), 0.9901);   // pulled in from 1 - 1.1e-5
}

// The other second-order sets (low, high and band passes, notch, all-pass) keep their poles near
// half the rate within the same bound, where a high Q (a gainless type takes its Q from its
// height, up to 1e6) put them at the unit circle; their zeros stay where the plain formulas put
// them. At the bank's rates the response from 10 Hz to 20 kHz of a set that moved stays within
// 0.001 dB of the plain formulas', the gain at 0 Hz exactly where there is one; an all-pass still
// passes every frequency at 0 dB.
TEST (QRVIIRCoefficients, OtherSecondOrderSetsKeepTheirPolesNearHalfTheRateWithinTheBound)
{
    const double rates[] = { 88200.0, 96000.0, 192000.0 };
    const double ratios[] = { 20.0 / 88200.0, 1000.0 / 88200.0, 0.227, 0.34, 0.4, 0.45, 0.48, 0.4975 };
    const double qs[] = { 1.0e-6, 5.0e-4, 0.1, 0.70710678, 10.0, 1000.0, 16700.0, 1.0e6 };
    constexpr L pi = 3.141592653589793238L;

    // The plain formulas in long double (the recipes' prewarping by the exact tangent).
    auto plainSet = [] (int mode, L fs, L f, L Q)
    {
        const L x = pi * f / fs;
        if (mode == 2)
        {
            const L T = std::tan (x), d = 1.0L / (1.0L + T / Q + T * T);
            return Plain { d, -2.0L * d, d, 2.0L * d * (T * T - 1.0L), d * (1.0L - T / Q + T * T) };
        }
        const L K = 1.0L / std::tan (x), u = 1.0L / (1.0L + K / Q + K * K);
        const L a1 = 2.0L * u * (1.0L - K * K), a2 = u * (1.0L - K / Q + K * K);
        switch (mode)
        {
            case 0: return Plain { u, 2.0L * u, u, a1, a2 };
            case 1: return Plain { u * K, 0.0L, -u * K, a1, a2 };
            case 3: return Plain { u * (1.0L + K * K), a1, u * (1.0L + K * K), a1, a2 };
            case 7: return Plain { u * K / Q, 0.0L, -u * K / Q, a1, a2 };
            default: return Plain { a2, a1, 1.0L, a1, a2 };
        }
    };

    auto response = [] (L n0, L n1, L n2, L d1, L d2, L w)
    {
        const std::complex<L> z1 = std::polar (1.0L, -w), z2 = z1 * z1;
        return std::abs ((n0 + n1 * z1 + n2 * z2) / (1.0L + d1 * z1 + d2 * z2));
    };

    int moved = 0;
    for (const int mode : { 0, 1, 2, 3, 7, 8 })
        for (const double fs : rates)
            for (const double ratio : ratios)
                for (const double q : qs)
                {
                    SCOPED_TRACE ("mode " + std::to_string (mode) + ", fs " + std::to_string (fs) + ", f " + std::to_string (ratio * fs) + ", Q "
                                  + std::to_string (q));
                    QRVIIRCoefficients c;
                    c.setCoefficients (static_cast<QRVFilterMode> (mode), fs, ratio * fs, q, 1.0);
                    const L b0 = c.getB0(), b1 = c.getB1(), b2 = c.getB2(), a1 = c.getA1(), a2 = c.getA2();

                    for (const auto& pole : roots (a1, a2))
                    {
                        ASSERT_LE (std::abs (pole), radiusBound (pole) + 1.0e-7L);
                    }

                    if (mode == 8)
                    {
                        for (const L w : { 0.001L, 0.5L, 1.5L, 2.5L, 3.1L })
                        {
                            ASSERT_NEAR ((double) response (b0, b1, b2, a1, a2, w), 1.0, 1.0e-9) << "at " << (double) w;
                        }
                    }

                    const auto p = plainSet (mode, fs, ratio * fs, q);
                    bool wasBeyond = false;
                    for (const auto& pole : roots (p.a1, p.a2))
                        wasBeyond = wasBeyond || std::abs (pole) > radiusBound (pole) + 1.0e-12L;
                    if (! wasBeyond || q < 5.0e-4 || q > 16700.0)
                        continue;

                    ++moved;
                    if (mode == 0 || mode == 3)
                    {
                        EXPECT_NEAR ((double) (response (b0, b1, b2, a1, a2, 0.0L) / response (p.b0, p.b1, p.b2, p.a1, p.a2, 0.0L)), 1.0, 1.0e-6);
                    }

                    for (int k = 0; k <= 200; ++k)
                    {
                        const L hz = 10.0L * std::pow (2000.0L, (L) k / 200.0L);
                        const L w = 2.0L * pi * hz / (L) fs;
                        const L expected = response (p.b0, p.b1, p.b2, p.a1, p.a2, w);
                        if (expected < 1.0e-10L)
                            continue;   // a notch's own depth: nothing to compare in decibels
                        ASSERT_LE (std::abs ((double) (20.0L * std::log10 (response (b0, b1, b2, a1, a2, w) / expected))), 0.001)
                            << "at " << (double) hz << " Hz";
                    }
                }

    // The table reaches the bound: the sets near half the rate of high Q.
    EXPECT_GT (moved, 20);
}

} // namespace
} // namespace QRVIIRCoefficientsTest

//==============================================================================
namespace QRVIIRCoefficientsTest
{
namespace
{
    /** |H(e^jw)| straight from the coefficients in long double, the order truncating the terms. */
    long double referenceMagnitude (const QRVIIRCoefficients& c, long double w)
    {
        const long double b[3] { c.getB0(), c.getB1(), c.getB2() };
        const long double a[3] { 1.0L, c.getA1(), c.getA2() };
        long double nr = 0, ni = 0, dr = 0, di = 0;
        for (std::uint64_t k = 0; k <= std::min<std::uint64_t> (c.getOrder(), 2); ++k)
        {
            nr += b[k] * std::cos ((long double) k * w);
            ni -= b[k] * std::sin ((long double) k * w);
            dr += a[k] * std::cos ((long double) k * w);
            di -= a[k] * std::sin ((long double) k * w);
        }
        return std::sqrt ((nr * nr + ni * ni) / (dr * dr + di * di));
    }

    struct MagnitudeCase
    {
        const char* name;
        QRVIIRCoefficients set;
    };

    QRVIIRCoefficients designed (QRVFilterMode mode, double frequency, double q, double gain)
    {
        QRVIIRCoefficients set;
        set.setCoefficients (mode, 48000.0, frequency, q, gain);
        return set;
    }

    std::vector<MagnitudeCase> magnitudeCases()
    {
        return {
            { "pass-through", QRVIIRCoefficients() },
            { "peak +6 dB", designed (QRVFilterMode::peak, 1000.0, 1.0, 2.0) },
            { "low pass", designed (QRVFilterMode::lowPass, 300.0, 0.7, 1.0) },
            { "high pass", designed (QRVFilterMode::highPass, 5000.0, 2.0, 1.0) },
            { "first-order low pass", designed (QRVFilterMode::firstOrderLowPass, 800.0, 0.7, 1.0) },
            { "raw second order", QRVIIRCoefficients::secondOrder (0.3, -0.2, 0.1, -0.5, 0.25) },
        };
    }

    TEST (QRVIIRCoefficientsMagnitude, EachModeStoresTheMagnitudeOfTheTransferFunction)
    {
        // An odd count: the last column is evaluated alone.
        constexpr size_t count = 257;
        std::vector<std::complex<double>> z (count);
        std::vector<long double> w (count);
        for (size_t k = 0; k < count; ++k)
        {
            w[k] = 3.14159265358979323846L * (long double) k / (long double) (count - 1);
            z[k] = { (double) std::cos (w[k]), (double) -std::sin (w[k]) };
        }

        for (const auto& testCase : magnitudeCases())
        {
            std::vector<double> overwrite (count, 7.0), add (count, 0.5), multiply (count, 3.0);
            testCase.set.getMagnitudeForExpFrequencyArray (z.data(), overwrite.data(), count, QRVIIRCoefficients::MagnitudeWriteMode::Overwrite);
            testCase.set.getMagnitudeForExpFrequencyArray (z.data(), add.data(), count, QRVIIRCoefficients::MagnitudeWriteMode::Add);
            testCase.set.getMagnitudeForExpFrequencyArray (z.data(), multiply.data(), count, QRVIIRCoefficients::MagnitudeWriteMode::Multiply);

            for (size_t k = 0; k < count; ++k)
            {
                const auto expected = (double) referenceMagnitude (testCase.set, w[k]);
                const auto tolerance = 1e-12 * std::max (1.0, expected);
                ASSERT_NEAR (overwrite[k], expected, tolerance) << testCase.name << " column " << k;
                ASSERT_NEAR (add[k], 0.5 + expected, tolerance) << testCase.name << " column " << k;
                ASSERT_NEAR (multiply[k], 3.0 * expected, 3.0 * tolerance) << testCase.name << " column " << k;
            }
        }
    }

    TEST (QRVIIRCoefficientsMagnitude, APeakReachesItsGainAtItsCentreAndOrderZeroIsItsGain)
    {
        const auto peak = designed (QRVFilterMode::peak, 1000.0, 1.0, 2.0);
        const double w = 2.0 * 3.14159265358979323846 * 1000.0 / 48000.0;
        const std::complex<double> z { std::cos (w), -std::sin (w) };
        double magnitude = 0.0;
        peak.getMagnitudeForExpFrequencyArray (&z, &magnitude, 1, QRVIIRCoefficients::MagnitudeWriteMode::Overwrite);
        EXPECT_NEAR (20.0 * std::log10 (magnitude), 20.0 * std::log10 (2.0), 0.05);

        double passThrough = 0.0;
        QRVIIRCoefficients().getMagnitudeForExpFrequencyArray (&z, &passThrough, 1, QRVIIRCoefficients::MagnitudeWriteMode::Overwrite);
        EXPECT_EQ (passThrough, 1.0);
    }
}
}
