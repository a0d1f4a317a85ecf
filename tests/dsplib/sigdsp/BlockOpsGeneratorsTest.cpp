/*
 * Checks the signal generators of BlockOps in three ways: short blocks with values worked out by
 * hand, long blocks against closed forms evaluated in Real or double, and noise against a
 * separately written generator or its expected statistics. A test lets a generator fill a float
 * buffer and then compares sample by sample. The oscillators and sweeps also return the phase at
 * which a following block would start, and that is compared after reduction to [0, 1). The noise
 * generators keep their state between calls, so the exact sequences are checked in a child
 * process, while the distribution test works from whatever state the process has reached.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace BlockOpsGeneratorsTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::pi;
using sigdsp::reference::Real;

namespace
{
std::vector<float> generated (int n, void (*fill) (float*, int, float, float), float start, float end)
{
    // One element exists even for n = 0 and holds -7, so a caller can read [0] and see that the
    // generator wrote nothing.
    std::vector<float> d (std::size_t (std::max (n, 1)), -7.0f);
    fill (d.data(), n, start, end);
    return d;
}

/** The noise generators' congruential step, written out independently. */
struct Congruential
{
    // With a start of 1 the first draw is the multiplier itself: 663608941 >> 9 = 1296111, and
    // 1296111 / 4194304 - 1 = -0.690983, the first value the sequence test expects from unoise.
    std::uint32_t state = 1;

    std::uint32_t next()
    {
        // The product is formed in 64 bits and cut to 32, which is the reduction modulo 2^32. The
        // multiplier is odd, so a state that starts odd stays odd and cannot get stuck at 0.
        state = std::uint32_t (std::uint64_t (state) * 663608941u);
        return state;
    }

    // The result is a multiple of 2^-22 from -1 to 1 - 2^-22. Such a value fits a float's 24-bit
    // significand, so the conversion is exact and the test may compare with ==.
    float uniform()
    {
        // [2, 4) from the top 23 bits, minus 3: (x >> 9) 2^-22 - 1.
        return float (double (next() >> 9) / 4194304.0 - 1.0);
    }
};
} // namespace

//==============================================================================
TEST (BlockOpsGenerators, RampsWorkedExamples)
{
    // A single value has no interval to run along; the linear ramp then gives the midpoint, (2 +
    // 5) / 2 = 3.5.
    EXPECT_EQ (generated (1, BlockOps::linear, 2.0f, 5.0f)[0], 3.5f);
    EXPECT_EQ (generated (5, BlockOps::linear, 0.0f, 1.0f), (std::vector<float> { 0, 0.25f, 0.5f, 0.75f, 1 }));

    // A time constant of 0 leaves the start value in the first sample and jumps to the end value
    // from the second on.
    std::vector<float> step (6);
    BlockOps::exponential (step.data(), 6, 1.0f, 3.0f, 0.0f);
    EXPECT_EQ (step, (std::vector<float> { 1, 3, 3, 3, 3, 3 }));
    // With one sample the exponential gives the end value, unlike the midpoint of the linear ramp.
    float single = 0.0f;
    BlockOps::exponential (&single, 1, 1.0f, 3.0f, 0.01f);
    EXPECT_EQ (single, 3.0f);

    // No geometric path joins values of opposite sign, so the whole block is expected to be zero.
    EXPECT_EQ (generated (4, BlockOps::logspace, -1.0f, 4.0f), (std::vector<float> (4, 0.0f)));
    const auto decades = generated (3, BlockOps::logspace, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ (decades[0], 1.0f);
    EXPECT_FLOAT_EQ (decades[1], 10.0f);
    EXPECT_FLOAT_EQ (decades[2], 100.0f);
    // The midpoint of a logarithmic ramp is the geometric mean with the common sign kept: sqrt(4 *
    // 9) = 6, hence -6.
    EXPECT_EQ (generated (1, BlockOps::logspace, -4.0f, -9.0f)[0], -6.0f);
    // Tiny values of one sign are not lost to an underflowing product.
    EXPECT_FLOAT_EQ (generated (1, BlockOps::logspace, 1e-30f, 4e-30f)[0], 2e-30f);

    // Sizes below 1 write nothing.
    EXPECT_EQ (generated (0, BlockOps::linear, 0.0f, 1.0f)[0], -7.0f);
}

TEST (BlockOpsGenerators, RampsFollowTheirClosedForms)
{
    // Sizes start at 2 because the closed forms divide by n - 1.
    for (const int n : { 2, 3, 17, 1000 })
    {
        const auto line = generated (n, BlockOps::linear, -3.0f, 5.0f);
        const auto geometric = generated (n, BlockOps::logspace, 0.5f, 2000.0f);
        for (int i = 0; i < n; ++i)
        {
            const Real t = Real (i) / Real (n - 1);
            EXPECT_NEAR (line[std::size_t (i)], -3.0L + 8.0L * t, 1e-6) << n << " " << i;
            // 2000 / 0.5 = 4000, so the ramp is 0.5 * 4000^t, about 31.6 halfway. The tolerance is
            // relative because the values span more than three decades.
            const Real expected = 0.5L * std::pow (4000.0L, t);
            EXPECT_NEAR (geometric[std::size_t (i)], expected, 3e-7 * expected) << n << " " << i;
        }

        // Negative zero must act like zero: it fails tau > 0, and the expected curve is then the
        // step to -2.
        for (const float tau : { 0.05f, 0.3f, 2.0f, -0.0f })
        {
            std::vector<float> curve (static_cast<std::size_t> (n));
            BlockOps::exponential (curve.data(), n, 1.0f, -2.0f, tau);
            // Sample 0 is left out because the step formula gives -2 for it, while the generator
            // must still write the start value there; that is checked after the loop.
            for (int i = 1; i < n; ++i)
            {
                const Real t = Real (i) / Real (n - 1);
                // Dividing by 1 - exp(-1/tau) scales the decay so that it arrives at the end
                // value: t = 1 gives 1 - 3 = -2 for any positive tau.
                const Real expected = tau > 0 ? 1.0L - 3.0L * (1 - std::exp (-t / tau)) / (1 - std::exp (-1.0L / tau)) : -2.0L;
                EXPECT_NEAR (curve[std::size_t (i)], expected, 2e-6) << n << " tau " << tau << " " << i;
            }
            EXPECT_EQ (curve[0], 1.0f);
        }
    }

    // A time constant so long that the curve is a line gives the linear ramp exactly.
    std::vector<float> flat (100), line (100);
    BlockOps::exponential (flat.data(), 100, 0.0f, 1.0f, 1e7f);
    BlockOps::linear (line.data(), 100, 0.0f, 1.0f);
    EXPECT_EQ (flat, line);
}

//==============================================================================
TEST (BlockOpsGenerators, SineWorkedExamples)
{
    std::vector<float> d (5);
    EXPECT_EQ (BlockOps::sine (d.data(), 5, 1.0f, 0.0f, false), 0.0f);
    // Five samples over one period are a quarter turn apart, with the last on the same phase as
    // the first. The comparison has a tolerance since a rounded pi does not give exact zeros.
    const float expected[] = { 0, 1, 0, -1, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (d[std::size_t (i)], expected[i], 1e-7f) << i;

    // Centred, the same block starts half a period earlier and ends half a period later.
    EXPECT_EQ (BlockOps::sine (d.data(), 5, 1.0f, 0.0f, true), 0.5f);
    // The centred block begins at phase -0.5, so its second sample lies at -0.25, where the sine
    // is -1.
    EXPECT_NEAR (d[1], -1.0f, 1e-7f);

    // One sample is taken at the starting phase, yet the returned phase still advances by the full
    // 0.5 periods: 0.25 + 0.5 = 0.75.
    float one = 0.0f;
    EXPECT_FLOAT_EQ (BlockOps::sine (&one, 1, 0.5f, 0.25f, false), 0.75f);
    EXPECT_EQ (one, std::sin (6.2831855f * 0.25f));
}

TEST (BlockOpsGenerators, WaveformsFollowTheirPhaseLaws)
{
    // A long block: the phasor recurrences must not drift from the closed forms.
    const int n = 4096;
    const float periods = 37.3f, phase = 0.2f;
    // The phasor writes interleaved pairs, cosine first and sine second, and needs 2 n floats.
    std::vector<float> s (n), z (2 * n), c (n), e (n);
    const float sineEnd = BlockOps::sine (s.data(), n, periods, phase, false);
    const float phasorEnd = BlockOps::cpxphasor (z.data(), n, periods, phase, false);
    const float chirpEnd = BlockOps::chirp (c.data(), n, 3.0f, 250.0f, phase);
    const float expEnd = BlockOps::expchirp (e.data(), n, 3.0f, 250.0f, phase);

    // The frequency grows by the factor r = kappaRatio per sample, so r^(n - 1) = 250/3. Kappa is
    // the phase gained over the first sample interval, the integral of 3 r^u / (n - 1) for u from
    // 0 to 1, which is 3 (r - 1) / (ln r (n - 1)).
    const Real kappaRatio = std::pow (250.0L / 3.0L, 1.0L / (n - 1));
    const Real kappa = (kappaRatio - 1) * 3.0L / std::log (kappaRatio) / (n - 1);
    for (int i = 0; i < n; ++i)
    {
        const Real t = Real (i) / (n - 1);
        const Real angle = 2 * pi * (Real (phase) + Real (periods) * t);
        EXPECT_NEAR (s[std::size_t (i)], std::sin (angle), 2e-6) << i;
        EXPECT_NEAR (z[2 * std::size_t (i)], std::cos (angle), 2e-6) << i;
        EXPECT_NEAR (z[2 * std::size_t (i) + 1], std::sin (angle), 2e-6) << i;

        // Linear sweep: theta = 2 pi (phase + f1 t (n - 1)/(n - 1) + (f2 - f1) t^2 / 2).
        const Real chirpAngle = 2 * pi * (Real (phase) + 3.0L * t + (250.0L - 3.0L) * t * t / 2);
        EXPECT_NEAR (c[std::size_t (i)], std::sin (chirpAngle), 2e-5) << i;

        // Exponential sweep: phase increments kappa r^i per sample, summed as a geometric series.
        const Real psi = Real (phase) + kappa * (std::pow (kappaRatio, Real (i)) - 1) / (kappaRatio - 1);
        EXPECT_NEAR (e[std::size_t (i)], std::sin (2 * pi * psi), 2e-5) << i;
    }
    // Reduces a phase to [0, 1) as the generators do; 0.2 + 37.3 = 37.5 becomes 0.5.
    const auto frac = [] (Real v) { return v - std::floor (v); };
    EXPECT_NEAR (sineEnd, frac (Real (phase) + Real (periods)), 1e-6);
    EXPECT_EQ (phasorEnd, sineEnd);
    // The chirp's end phase is formed in float, around 126.7 before the reduction.
    EXPECT_NEAR (chirpEnd, frac (Real (phase) + (3.0L + 250.0L) / 2), 8e-6);
    // The geometric series summed over all n - 1 intervals collapses to (f2 - f1) / ln(f2 / f1).
    // That is about 55.85, and with the starting phase 56.05, so the end phase is near 0.05.
    const Real lastPsi = Real (phase) + (250.0L - 3.0L) / std::log (250.0L / 3.0L);
    EXPECT_NEAR (expEnd, frac (lastPsi), 1e-4);
}

TEST (BlockOpsGenerators, SawShapesRunFromFallingThroughTriangleToRising)
{
    std::vector<float> d (5);
    EXPECT_EQ (BlockOps::saw (d.data(), 5, 1.0f, 0.5f, 0.0f, false), 0.0f);
    EXPECT_EQ (d, (std::vector<float> { 0, 1, 0, -1, 0 }));

    // Closed form over one period, o in [-1, 1): o/s inside [-s, s], (o -+ 1)/(s - 1) outside.
    for (const float shape : { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f })
    {
        const int n = 801;
        std::vector<float> wave (n);
        const float end = BlockOps::saw (wave.data(), n, 2.5f, shape, 0.1f, false);
        EXPECT_NEAR (end, 0.6f, 1e-6f);
        // Shapes 0 and 1 would make the closed form divide by zero, in o / s or in s - 1, so the
        // reference stays just inside both ends.
        const double s = double (std::clamp (shape, 1.1920929e-7f, 0.9999999f));
        for (int i = 0; i < n; ++i)
        {
            // Here o is twice the phase wrapped to (-1, 1]: 2.5 periods give the factor 5, and a
            // remainder of 1.5 becomes -0.5.
            double o = std::fmod (2.0 * double (0.1f) + 5.0 * i / (n - 1), 2.0);
            if (o > 1.0)
                o -= 2.0;
            const bool inside = std::fabs (o) <= s;
            // Example with s = 0.5: o = 0.25 lies on the rising part and gives 0.5; o = 0.75 lies
            // past the peak and gives (0.75 - 1) / (0.5 - 1) = 0.5 as well.
            const double expected = inside ? o / s : (o >= 0 ? o - 1 : o + 1) / (s - 1);
            // Rounding o to float moves the value by up to the local slope times a float step.
            const double slope = inside ? 1.0 / s : 1.0 / (1.0 - s);
            EXPECT_NEAR (wave[std::size_t (i)], expected, 1e-6 + 2e-7 * slope)
                << "shape " << shape << " sample " << i;
        }
    }
}

//==============================================================================
TEST (BlockOpsGenerators, NoiseSequencesStartAtTheLoadStateAndContinueAcrossCalls)
{
    // In a fresh process (the test binary run again for this test alone), where no other test has
    // drawn from the generators yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The checks run in the child, so they are gathered in ok and reach the parent as the exit
    // code. The reference generator must make as many draws as the tested one, which is why it
    // skips two before the second block.
    EXPECT_EXIT (
        {
            bool ok = true;
            float first[2];
            BlockOps::unoise (first, 2);
            ok = ok && first[0] == -0.69098306f && first[1] == 0.96347737f;

            Congruential uniform;
            uniform.next();
            uniform.next();
            std::vector<float> more (1000);
            BlockOps::unoise (more.data(), 1000);
            for (float v : more)
                ok = ok && v == uniform.uniform();

            // gnoise has a state of its own: q above 255 draws 255 per value, q below 1 draws one.
            Congruential gaussian;
            std::vector<float> g (4);
            BlockOps::gnoise (g.data(), 4, 300);
            for (float v : g)
            {
                // A sum of 255 draws of 23 bits is at most 2139094785, which still fits a signed
                // 32-bit integer.
                std::int32_t h = 0;
                for (int j = 0; j < 255; ++j)
                    h += std::int32_t (gaussian.next() >> 9);
                // Subtracting 255 * 2^22 centres the sum. A uniform value on [-1, 1) has variance
                // 1/3, so q of them have q/3, and the factor sqrt(3 / q) brings the result to
                // variance 1.
                ok = ok && v == float (h - (255 << 22)) * (std::sqrt (3.0f / 255.0f) * (1.0f / 4194304.0f));
            }
            BlockOps::gnoise (g.data(), 3, 0);
            for (int i = 0; i < 3; ++i)
                ok = ok && g[std::size_t (i)] == float (std::int32_t (gaussian.next() >> 9) - (1 << 22)) * (std::sqrt (3.0f) / 4194304.0f);
            std::exit (ok ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (BlockOpsGenerators, NoiseDistributions)
{
    // At this size the standard error of the uniform mean is about 0.577 / 447 = 0.0013, well
    // inside the tolerance of 0.01, so the test does not depend on where in the sequence it
    // starts.
    const int n = 200000;
    std::vector<float> u (n), g (n), e (n), c (n);
    BlockOps::unoise (u.data(), n);
    BlockOps::gnoise (g.data(), n, 12);
    BlockOps::enoise (e.data(), n);
    BlockOps::cnoise (c.data(), n);

    auto mean = [] (const std::vector<float>& v) {
        double s = 0;
        for (float x : v)
            s += x;
        return s / double (v.size());
    };
    auto variance = [&] (const std::vector<float>& v) {
        const double m = mean (v);
        double s = 0;
        for (float x : v)
            s += (x - m) * (x - m);
        return s / double (v.size());
    };

    for (float v : u)
    {
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
        ASSERT_EQ (v, std::ldexp (std::round (std::ldexp (v, 22)), -22)); // steps of 2^-22
    }
    EXPECT_NEAR (mean (u), 0.0, 0.01);
    EXPECT_NEAR (variance (u), 1.0 / 3.0, 0.01);

    EXPECT_NEAR (mean (g), 0.0, 0.01);
    EXPECT_NEAR (variance (g), 1.0, 0.02);

    EXPECT_NEAR (mean (e), 1.0, 0.02);
    for (float v : e)
    {
        ASSERT_GT (v, 0.0f);
        ASSERT_LE (v, 88.03f);
    }

    // Standard Cauchy: finite values, half of them within [-1, 1], median 0.
    int inside = 0;
    // The Cauchy distribution has neither mean nor variance, so the sample is judged by its
    // quartiles and median instead.
    for (float v : c)
    {
        ASSERT_TRUE (std::isfinite (v));
        inside += std::fabs (v) <= 1.0f;
    }
    EXPECT_NEAR (double (inside) / n, 0.5, 0.01);
    std::nth_element (c.begin(), c.begin() + n / 2, c.end());
    EXPECT_NEAR (c[n / 2], 0.0f, 0.02f);
}

} // namespace
} // namespace BlockOpsGeneratorsTest
