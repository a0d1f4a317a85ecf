#include "dsplib/sigdsp/synth/Amp.h"
#include "dsplib/sigdsp/synth/Delay.h"
#include "dsplib/sigdsp/synth/Envelope.h"
#include "dsplib/sigdsp/synth/Noise.h"
#include "dsplib/sigdsp/synth/RingMod.h"
#include "dsplib/sigdsp/synth/VarDelay.h"

#include "../SigDspReference.h"
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace SynthUtilityUnitsTest
{
namespace
{

using namespace sigdsp;
using namespace sigdsp::synthtest;

namespace
{
std::vector<float> runEnvelope (Envelope& envelope, int n, float tm = 0.0f, float vel = 1.0f)
{
    std::vector<float> out (static_cast<std::size_t> (n));
    envelope.Update (out.data(), n, tm, vel);
    return out;
}

/** The first index from which the values are all equal to the last one (where a curve settled). */
std::size_t settledFrom (const std::vector<float>& x)
{
    std::size_t i = x.size();
    while (i > 0 && x[i - 1] == x.back())
        --i;
    return i;
}
} // namespace

//==============================================================================
TEST (Envelope, SegmentDurationsFollowTheirTimes)
{
    // A linear segment from 0 to 0.8 reaches its level at its T-th value, T = tauShort (tauLong /
    // tauShort)^t with t = time + tm x time modulation, and the next (off) segment takes over.
    struct Case
    {
        float tauLong, tauShort, time, timeModulation, tm;
        int samples;
    };
    const Case cases[] = {
        { 10000.0f, 100.0f, 0.0f, 0.0f, 0.0f, 100 },
        { 10000.0f, 100.0f, 0.5f, 0.0f, 0.0f, 1000 },
        { 10000.0f, 100.0f, 1.0f, 0.0f, 0.0f, 10000 },
        { 10000.0f, 100.0f, 0.25f, 0.5f, 0.5f, 1000 },  // modulated to t = 0.5
        { 10000.0f, 100.0f, 0.75f, -1.0f, 1.0f, 100 },  // modulated below 0: clamped
        { 1000.0f, 1000.0f, 0.7f, 0.0f, 0.0f, 1000 },   // equal taus: one length for every time
        { 0.0f, 4.0f, 1.0f, 0.0f, 0.0f, 1 },            // tau clamped to 1 sample
    };
    for (const auto& k : cases)
    {
        Envelope envelope (k.tauLong, k.tauShort, 3);
        envelope.SetParam (Envelope::Kind, float (Envelope::Linear), 0);
        envelope.SetParam (Envelope::Level, 0.8f, 0);
        envelope.SetParam (Envelope::Time, k.time, 0);
        envelope.SetParam (Envelope::TimeModulation, k.timeModulation, 0);
        envelope.Event (Envelope::Start);
        const auto out = runEnvelope (envelope, k.samples + 10, k.tm);
        // The peak is the segment's last value; the off segment decays from there. The exponential
        // is a polynomial approximation good to about 1e-4, so long segments may differ by a sample.
        const auto T = std::size_t (std::max_element (out.begin(), out.end()) - out.begin()) + 1;
        EXPECT_NEAR (double (T), double (k.samples), std::floor (2e-4 * k.samples)) << "nominal " << k.samples;
        EXPECT_NEAR (out[T - 1], 0.8f, 1e-4) << "T " << T;
        if (T > 1)
        {
            EXPECT_NEAR (out[T / 2 - 1], 0.8 * double (T / 2) / double (T), 1e-4) << "T " << T;
        }
    }
}

TEST (Envelope, CurveKindsReachTheirLevelAlongTheirShapes)
{
    // From 0.2 to 1 over 400 samples; at the halfway point each curve stands at its own fraction
    // of the way: x^2, 2x - x^2, (5x - 2x^2)/3, x and the smoothstep.
    struct Case
    {
        Envelope::SegmentKind kind;
        double halfway;
    };
    const Case cases[] = { { Envelope::EaseIn, 0.25 }, { Envelope::EaseOut, 0.75 }, { Envelope::SoftEaseOut, 2.0 / 3.0 },
                           { Envelope::Linear, 0.5 }, { Envelope::SmoothStep, 0.5 } };
    for (const auto& k : cases)
    {
        Envelope envelope (400.0f, 400.0f, 3);
        envelope.SetParam (Envelope::Kind, float (Envelope::Linear), 0);
        envelope.SetParam (Envelope::Level, 0.2f, 0);
        envelope.SetParam (Envelope::Next, 1.0f, 0);
        envelope.SetParam (Envelope::Kind, float (k.kind), 1);
        envelope.SetParam (Envelope::Level, 1.0f, 1);
        envelope.Event (Envelope::Start);
        const auto out = runEnvelope (envelope, 801);
        EXPECT_NEAR (out[399], 0.2f, 1e-5) << "kind " << k.kind;
        EXPECT_NEAR (out[599], 0.2 + 0.8 * k.halfway, 1e-4) << "kind " << k.kind;
        EXPECT_NEAR (out[799], 1.0f, 1e-4) << "kind " << k.kind;
    }
}

TEST (Envelope, PresetZeroAttacksDecaysHoldsAndReleases)
{
    constexpr int T = 500;
    Envelope envelope { float (T), float (T), 3 };
    envelope.Preset (0);
    envelope.SetParam (Envelope::Level, 0.5f, 1);
    envelope.Event (Envelope::Start);

    // Attack to 1 in T samples along the soft ease-out, then an exponential approach to 0.5 with
    // time constant T, held there.
    auto out = runEnvelope (envelope, 40 * T);
    EXPECT_NEAR (out[T - 1], 1.0f, 1e-4);
    EXPECT_NEAR (out[2 * T - 1], 0.5 + 0.5 * std::pow (1.0 - 1.0 / T, T), 1e-4);
    EXPECT_NEAR (out.back(), 0.5f, 1e-4); // a0/(1 - a1) in float
    out = runEnvelope (envelope, 10 * T);
    EXPECT_NEAR (out.back(), 0.5f, 1e-4);

    // Release: toward 0 for 12 time constants, then the running value (below 1e-5) drops to a
    // held 0.
    envelope.Event (Envelope::Release);
    out = runEnvelope (envelope, 14 * T);
    EXPECT_NEAR (out[std::size_t (T - 1)], 0.5 * std::pow (1.0 - 1.0 / T, T), 1e-4);
    EXPECT_GT (out[std::size_t (12 * T - 1)], 0.0f);
    EXPECT_EQ (settledFrom (out), std::size_t (12 * T));
    EXPECT_EQ (out.back(), 0.0f);
}

TEST (Envelope, PresetOneEventsAndVelocity)
{
    // Attack, linear decay to the level of segment 1, hold at segment 2's level, release from 3.
    Envelope envelope (200.0f, 200.0f, 4);
    envelope.Preset (1);
    envelope.SetParam (Envelope::Level, 1.0f, 0);
    envelope.SetParam (Envelope::Level, 0.6f, 1);
    envelope.SetParam (Envelope::Level, 0.6f, 2);
    envelope.SetParam (Envelope::VelocitySensitivity, 0.5f, 0);

    // Velocity 0 at sensitivity 0.5 halves every level.
    envelope.Event (Envelope::Start);
    auto out = runEnvelope (envelope, 2000, 0.0f, 0.0f);
    EXPECT_NEAR (out[199], 0.5f, 1e-4);
    EXPECT_NEAR (out[299], 0.4f, 1e-4); // halfway down the linear decay from 0.5 to 0.3
    EXPECT_NEAR (out[399], 0.3f, 1e-4);
    EXPECT_NEAR (out.back(), 0.3f, 1e-5);

    // Stop glides to the off segment; a burst of events restarts the latest one's segment.
    envelope.Event (Envelope::Stop);
    out = runEnvelope (envelope, 12 * 200 + 10);
    EXPECT_LT (out[199], 0.3f * 0.4f);
    EXPECT_EQ (out.back(), 0.0f);
    envelope.Event (Envelope::Release);
    envelope.Event (Envelope::Start);
    out = runEnvelope (envelope, 200);
    EXPECT_NEAR (out[199], 1.0f, 1e-4);

    // Bad parameters change nothing: segment outside, the off segment, unknown what.
    envelope.SetParam (Envelope::Level, 0.9f, 4);
    envelope.SetParam (Envelope::Level, 0.9f, -1);
    envelope.SetParam (42, 0.9f, 0);
    envelope.Event (Envelope::Start);
    out = runEnvelope (envelope, 400);
    EXPECT_NEAR (out[199], 1.0f, 1e-4);
    EXPECT_NEAR (out[399], 0.6f, 1e-4);
}

TEST (Envelope, EmptyUpdateChangesNothing)
{
    Envelope envelope (100.0f, 100.0f, 3);
    envelope.Preset (0);
    envelope.Event (Envelope::Start);
    float dummy = 7.0f;
    envelope.Update (&dummy, 0, 0.0f, 1.0f);
    EXPECT_EQ (dummy, 7.0f);
    const auto out = runEnvelope (envelope, 100);
    EXPECT_NEAR (out[99], 1.0f, 1e-4);
}

//==============================================================================
TEST (Amp, CurvesApplyTheirPowerAndSwitchingKeepsTheGain)
{
    // Settled at control 0.5: gains 0.5, 0.25, 0.0625.
    const double expected[3] = { 0.5, 0.25, 0.0625 };
    for (int curve = Amp::Linear; curve <= Amp::FourthPower; ++curve)
    {
        Amp amp;
        amp.SetType (curve);
        std::vector<float> x (64, 1.0f);
        amp.Update (x.data(), 1, 1.0f, 0.5f);
        x.assign (64, 1.0f);
        amp.Update (x.data(), 64, 0.0f, 0.5f);
        EXPECT_NEAR (x.back(), expected[curve], 1e-6) << "curve " << curve;

        // Gain 0 stops at 1e-8 for every curve.
        Amp quiet;
        quiet.SetType (curve);
        quiet.Update (x.data(), 1, 1.0f, 0.0f);
        x.assign (64, 1.0f);
        quiet.Update (x.data(), 64, 0.0f, 0.0f);
        EXPECT_NEAR (x.back(), 1e-8, 1e-10) << "curve " << curve;
    }

    // Linear at 0.0625 switched to the fourth power: g becomes 0.5, the gain stays 0.0625.
    Amp amp;
    std::vector<float> x (8, 1.0f);
    amp.Update (x.data(), 1, 1.0f, 0.0625f);
    amp.SetType (Amp::FourthPower);
    x.assign (8, 1.0f);
    amp.Update (x.data(), 8, 0.0f, 0.0625f);
    EXPECT_NEAR (x.back(), 0.0625, 1e-6);
}

//==============================================================================
TEST (Delay, ChangeFadesOutBridgesAndFadesBackIn)
{
    // fs 1000: 20-sample fades. From 0 to 10 samples of delay, input a ramp, blocks of 7. The new
    // length takes over in the block where the fade-out ends (samples 14..20); the ring refills from
    // the next block on, bridged by the dry signal for 10 samples, then the delayed signal fades in.
    constexpr int block = 7, fade = 20, newDelay = 10;
    constexpr int bridgeEnd = (fade / block + 1) * block + newDelay; // 31
    for (const float dry : { 0.0f, 1.0f })
    {
        Delay delay (64, 1000.0f, dry);
        constexpr int n = 200;
        std::vector<float> in (n), out (n);
        for (int i = 0; i < n; ++i)
            in[std::size_t (i)] = float (i + 1);
        delay.SetType (newDelay);
        for (int start = 0; start < n; start += block)
            delay.Update (in.data() + start, out.data() + start, std::min (block, n - start));

        for (int i = 0; i < n; ++i)
        {
            const double x = in[std::size_t (i)];
            double expected;
            if (i < fade)
            {
                const double w = 1.0 - (i + 1) / double (fade); // the undelayed signal fading out
                expected = w * x + (1.0 - w) * dry * x;
            }
            else if (i < bridgeEnd)
                expected = dry * x;
            else if (i < bridgeEnd + fade)
            {
                const double w = (i - bridgeEnd + 1) / double (fade);
                expected = w * in[std::size_t (i - newDelay)] + (1.0 - w) * dry * x;
            }
            else
                expected = in[std::size_t (i - newDelay)];
            EXPECT_NEAR (out[std::size_t (i)], expected, 1e-3) << "dry " << dry << ", sample " << i;
        }
    }
}

TEST (Delay, ChangeDuringATransitionIsTakenAfterItAndLengthsAreClamped)
{
    Delay delay (64, 1000.0f, 1.0f);
    std::vector<float> in (2000), out (2000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = float (i + 1);
    const auto run = [&] (int from, int to) {
        for (int start = from; start < to; start += 16)
            delay.Update (in.data() + start, out.data() + start, std::min (16, to - start));
    };
    delay.SetType (5);
    run (0, 16);
    delay.SetType (30); // mid fade-out: the change to 5 finishes first
    run (16, 400);
    EXPECT_EQ (out[399], in[399 - 30]);
    delay.SetType (1000); // clamped to the ring
    run (400, 2000);
    EXPECT_EQ (out[1999], in[1999 - 64]);
}

//==============================================================================
TEST (VarDelay, DelayIsTheRequestedOneAndMatchesItsAllPass)
{
    // The ring read j samples back, the fraction f by the all-pass (a + z^-1)/(1 + a z^-1) with
    // a = (0.369 f - 1.037) f + 0.539: about f + 0.3 samples at low frequencies, so d in total.
    for (const double d : { 0.0, 0.3, 2.5, 10.4, 37.95 })
    {
        VarDelay delay (64.0f);
        const auto h = [&] {
            std::vector<float> x (4096, 0.0f);
            delay.Update (x.data(), x.data(), 1, 1.0f, float (d));
            x[0] = 1.0f;
            delay.Update (x.data(), x.data(), int (x.size()), 1.0f, float (d));
            return x;
        }();
        const double reach = std::max (0.0, d - 0.3);
        const double j = std::floor (reach), f = reach - j;
        const double a = (0.369 * f - 1.037) * f + 0.539;
        const auto model = [&] (double x) { return std::polar (1.0, -2.0 * pi * x * j) * rationalAt ({ a, 1.0 }, { 1.0, a }, x); };
        const auto measured = [&] (double x) { return responseAt (h, x); };

        EXPECT_NEAR (groupDelay (measured, 0.001), std::max (d, 0.3), 0.02) << "d " << d;
        for (const double x : { 0.001, 0.05, 0.2, 0.4 })
        {
            EXPECT_NEAR (std::abs (measured (x)), 1.0, 1e-4) << "d " << d << ", f " << x;
            EXPECT_NEAR (phaseDelayNear (measured, model, x), phaseDelay (model, x), 1e-3) << "d " << d << ", f " << x;
            EXPECT_NEAR (groupDelay (measured, x), groupDelay (model, x), 1e-3) << "d " << d << ", f " << x;
        }
    }
}

TEST (VarDelay, GlidesWithoutLeavingItsRange)
{
    // Ramp factors far above 1/n and requests beyond the maximum: the delay stays within the ring.
    VarDelay delay (16.0f);
    std::vector<float> x (256);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float (i % 32);
    std::vector<float> y (x.size());
    delay.Update (x.data(), y.data(), int (x.size()), 1.0f, 1e9f);
    delay.Update (x.data(), y.data(), int (x.size()), 1.0f, -1e9f);
    delay.Update (x.data(), y.data(), 1, 1.0f, 12.0f);
    delay.Update (x.data(), y.data(), int (x.size()), 0.0f, 12.0f);
    // Settled at 12: 11 whole samples and an all-pass of about one more.
    EXPECT_NEAR (y[200], x[188], 0.05);
}

//==============================================================================
TEST (RingMod, ProductOfConstantsSettlesToZeroAndOneSignalPassesTheAssembledFilter)
{
    constexpr float fs = 48000.0f;
    RingMod constant (fs);
    std::vector<float> a (48000, 1.0f), b (48000, 1.0f), out (48000);
    constant.Update (a.data(), b.data(), out.data(), int (out.size()));
    // The blocker's float state stalls where (y - dc) k falls below half its rounding step.
    EXPECT_NEAR (out.back(), 0.0f, 1e-4);
    EXPECT_NEAR (out[0], 0.41666666f, 1e-6); // the first product, before the averages fill

    // With a = 1 the unit is linear in b: 0.8333 (1 + z^-1)/(1 + 2/3 z^-1) times the DC blocker
    // (1 - z^-1)/(1 - (1 - k) z^-1), k = 31.4/fs.
    RingMod ring (fs);
    const int n = 1 << 16;
    std::vector<float> one (static_cast<std::size_t> (n), 1.0f), h (static_cast<std::size_t> (n), 0.0f), y (static_cast<std::size_t> (n));
    ring.Update (one.data(), h.data(), y.data(), 1); // a' = 1 from here on
    h[0] = 1.0f;
    ring.Update (one.data(), h.data(), h.data(), n); // out may be b
    const double k = 31.4 / 48000.0;
    const auto model = [&] (double f) {
        return rationalAt ({ 0.8333333, 0.8333333 }, { 1.0, 0.6666667 }, f) * rationalAt ({ 1.0, -1.0 }, { 1.0, -(1.0 - k) }, f);
    };
    const auto measured = [&] (double f) { return responseAt (h, f); };
    for (const double f : { 20.0 / 48000.0, 0.01, 0.1, 0.3 })
    {
        EXPECT_NEAR (std::abs (measured (f)), std::abs (model (f)), 1e-4) << "f " << f;
        EXPECT_NEAR (groupDelay (measured, f), groupDelay (model, f), 1e-3 * std::fabs (groupDelay (model, f)) + 1e-3) << "f " << f;
    }
}

//==============================================================================
TEST (Noise, WhiteIsUniformAndShapedFallsThreeDecibelsPerOctave)
{
    Noise white;
    std::vector<float> x (1 << 16);
    white.Update (x.data(), int (x.size()));
    EXPECT_GE (*std::min_element (x.begin(), x.end()), -1.0f);
    EXPECT_LT (*std::max_element (x.begin(), x.end()), 1.0f);
    EXPECT_NEAR (rms (x), 1.0 / std::sqrt (3.0), 0.01);

    // Averaged periodograms of the shaped noise against the shaping filter's own response times
    // the uniform noise's power: within 1 dB from 0.002 to 0.2 of the rate, and a fall of about
    // 10 dB per decade.
    Noise shaped;
    shaped.SetType (1);
    constexpr int segment = 4096, segments = 256;
    std::vector<double> power (segment / 2, 0.0);
    std::vector<float> window (segment), block (segment);
    BlockOps::hann (window.data(), segment);
    double windowPower = 0.0;
    for (float w : window)
        windowPower += double (w) * w;
    shaped.Update (block.data(), segment); // past the filter's start
    for (int s = 0; s < segments; ++s)
    {
        shaped.Update (block.data(), segment);
        for (int i = 0; i < segment; ++i)
            block[std::size_t (i)] *= window[std::size_t (i)];
        BlockOps::realfft (block.data(), segment);
        for (int k = 1; k < segment / 2; ++k)
            power[std::size_t (k)] += double (block[std::size_t (2 * k)]) * block[std::size_t (2 * k)]
                                    + double (block[std::size_t (2 * k + 1)]) * block[std::size_t (2 * k + 1)];
    }
    const auto model = [] (double f) {
        return rationalAt ({ 0.57735, -1.093526, 0.553428, -0.035872 }, { 1.0, -2.479309, 1.9850127, -0.5056004 }, f);
    };
    const auto measuredDb = [&] (double f) {
        const int centre = int (std::round (f * segment));
        double sum = 0.0;
        for (int k = centre - 4; k <= centre + 4; ++k)
            sum += power[std::size_t (k)];
        return toDecibels (sum / 9.0 / segments / windowPower);
    };
    for (const double f : { 0.002, 0.01, 0.05, 0.2 })
        EXPECT_NEAR (measuredDb (f), toDecibels (std::norm (model (f)) / 3.0), 1.0) << "f " << f;
    EXPECT_NEAR (measuredDb (0.005) - measuredDb (0.05), 10.0, 2.0);
}

} // namespace
} // namespace SynthUtilityUnitsTest
