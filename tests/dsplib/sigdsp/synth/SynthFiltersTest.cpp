#include "dsplib/sigdsp/synth/ChambFilter.h"
#include "dsplib/sigdsp/synth/Highpass1.h"
#include "dsplib/sigdsp/synth/Hilbert.h"
#include "dsplib/sigdsp/synth/Lowpass1.h"
#include "dsplib/sigdsp/synth/MoogFilter.h"

#include "../SigDspReference.h"
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <tuple>
#include <vector>

namespace SynthFiltersTest
{
namespace
{

using namespace sigdsp;
using namespace sigdsp::synthtest;

namespace
{
constexpr double fs = 48000.0;

/** The steady-state gain of a filter for a sine at frequency f (Hz): RMS out over RMS in over the
    last whole periods of a long run. */
double sineGain (const std::function<void (float*, int)>& filter, double f)
{
    const int n = 1 << 15, tail = 1 << 13;
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[std::size_t (i)] = float (0.1 * std::sin (2.0 * pi * f * i / fs));
    const std::vector<float> in (x);
    filter (x.data(), n);
    return std::abs (responseAt (std::vector<float> (x.end() - tail, x.end()), f / fs))
         / std::abs (responseAt (std::vector<float> (in.end() - tail, in.end()), f / fs));
}

/** The trapezoidal one-pole of integrator gain a: a (1 + z^-1) / (1 - (1 - 2a) z^-1), and its
    complement. */
std::complex<double> onePoleLowPass (double a, double f)
{
    return rationalAt ({ a, a }, { 1.0, -(1.0 - 2.0 * a) }, f);
}

std::complex<double> onePoleHighPass (double a, double f)
{
    return rationalAt ({ 1.0 - a, -(1.0 - a) }, { 1.0, -(1.0 - 2.0 * a) }, f);
}

/** A filter's impulse response of n samples, after a warm-up sample of silence at c = 1 that brings
    its coefficients to their targets (c = 0 then keeps them there). */
std::vector<float> impulseResponse (const std::function<void (float*, int, float)>& update, int n)
{
    std::vector<float> h (static_cast<std::size_t> (n), 0.0f);
    update (h.data(), 1, 1.0f);
    h[0] = 1.0f;
    update (h.data(), n, 0.0f);
    return h;
}
} // namespace

//==============================================================================
TEST (OnePoleFilters, LowAndHighPassSumToTheInput)
{
    // Same construction, controls and input, including glides: the two outputs add up to the
    // input up to the dither and one rounding.
    Lowpass1 low { float (fs), 30.0f };
    Highpass1 high { float (fs), 30.0f };
    const auto input = reference::randomValues<float> (6 * 2048, 11);
    std::vector<float> a (input), b (input);
    int start = 0;
    for (const float f : { 0.1f, 0.8f, 0.5f, 1.0f, 0.0f, 0.3f })
    {
        const int n = 2048;
        low.Update (a.data() + start, n, 1.0f / n, f);
        high.Update (b.data() + start, n, 1.0f / n, f);
        start += n;
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (double (a[i]) + b[i], input[i], 1e-6) << "sample " << i;
}

TEST (OnePoleFilters, ResponsesAreTheTrapezoidalOnePoleAndTheCutOffFollowsTheControl)
{
    // Each unit is the bilinear one-pole of its integrator gain a (the first value of the low
    // pass's impulse response): its whole response, phase delay and group delay match the rational
    // function assembled from that one number. The cut-off fs/pi atan(a/(1 - a)) follows
    // fmin (0.495 fs/fmin)^f to within the few per cent of the coefficient's polynomial fit.
    constexpr double fmin = 20.0;
    for (const double control : { 0.0, 0.3, 0.6, 0.9, 1.0 })
    {
        Lowpass1 low { float (fs), float (fmin) };
        Highpass1 high { float (fs), float (fmin) };
        const int n = 1 << 15;
        const auto hLow = impulseResponse ([&] (float* x, int m, float c) { low.Update (x, m, c, float (control)); }, n);
        const auto hHigh = impulseResponse ([&] (float* x, int m, float c) { high.Update (x, m, c, float (control)); }, n);
        const double a = hLow[0];

        const double nominal = fmin * std::pow (0.495 * fs / fmin, control);
        const double cutOff = fs / pi * std::atan (a / (1.0 - a));
        EXPECT_NEAR (cutOff, nominal, (control == 0.0 || control == 1.0 ? 0.02 : 0.08) * nominal) << "control " << control;

        const auto measuredLow = [&] (double f) { return responseAt (hLow, f); };
        const auto measuredHigh = [&] (double f) { return responseAt (hHigh, f); };
        const auto modelLow = [&] (double f) { return onePoleLowPass (a, f); };
        const auto modelHigh = [&] (double f) { return onePoleHighPass (a, f); };
        for (const double ratio : { 0.25, 1.0, 2.0 })
        {
            const double f = std::min (0.45, ratio * cutOff / fs);
            EXPECT_NEAR (std::abs (measuredLow (f)), std::abs (modelLow (f)), 1e-5) << "control " << control << ", f " << f;
            EXPECT_NEAR (std::abs (measuredHigh (f)), std::abs (modelHigh (f)), 1e-5) << "control " << control << ", f " << f;
            const double delay = phaseDelay (modelLow, f), highDelay = phaseDelay (modelHigh, f);
            EXPECT_NEAR (phaseDelayNear (measuredLow, modelLow, f), delay, 1e-4 * std::fabs (delay) + 1e-4) << "control " << control;
            EXPECT_NEAR (phaseDelayNear (measuredHigh, modelHigh, f), highDelay, 1e-4 * std::fabs (highDelay) + 1e-4) << "control " << control;
            // The group delay's difference quotient amplifies the float rounding of the response.
            const double group = groupDelay (modelLow, f), highGroup = groupDelay (modelHigh, f);
            EXPECT_NEAR (groupDelay (measuredLow, f), group, 1e-4 * std::fabs (group) + 1e-3) << "control " << control;
            EXPECT_NEAR (groupDelay (measuredHigh, f), highGroup, 1e-4 * std::fabs (highGroup) + 1e-3) << "control " << control;
        }
        // The low pass has its zero at the Nyquist frequency, the high pass at DC.
        EXPECT_LT (std::abs (measuredLow (0.5)), 1e-5);
        EXPECT_LT (std::abs (measuredHigh (0.0)), 1e-5);
    }
}

//==============================================================================
TEST (Hilbert, OutputsAreNinetyDegreesApartAcrossTheBandAtUnitMagnitude)
{
    Hilbert hilbert;
    const int n = 1 << 17; // the slowest section decays below 1e-13 within this
    std::vector<float> in (static_cast<std::size_t> (n), 0.0f), out1 (static_cast<std::size_t> (n)), out2 (static_cast<std::size_t> (n));
    in[0] = 1.0f;
    hilbert.Update (in.data(), out1.data(), out2.data(), n);

    // The assembled rational functions: eight sections (-a + z^-2)/(1 - a z^-2) per chain, chain A
    // one sample later.
    const std::vector<double> chainA = { 0.9995336, 0.9970231, 0.99118406, 0.9755971, 0.93388945, 0.82755935, 0.59095794, 0.21985206 };
    const std::vector<double> chainB = { 0.9984784, 0.9947861, 0.9852872, 0.9597163, 0.8924666, 0.72967243, 0.41320083, 0.06199008 };
    const auto chain = [] (const std::vector<double>& coefficients, double f) {
        std::complex<double> h = 1.0;
        for (double a : coefficients)
            h *= rationalAt ({ -double (float (a)), 0.0, 1.0 }, { 1.0, 0.0, -double (float (a)) }, f);
        return h;
    };
    const auto modelA = [&] (double f) { return std::polar (1.0, -2.0 * pi * f) * chain (chainA, f); };
    const auto modelB = [&] (double f) { return chain (chainB, f); };
    const auto measuredA = [&] (double f) { return responseAt (out1, f); };
    const auto measuredB = [&] (double f) { return responseAt (out2, f); };

    double worst = 0.0;
    for (int k = 0; k <= 60; ++k)
    {
        const double f = 0.0005 * std::pow (0.495 / 0.0005, k / 60.0);
        const auto a = measuredA (f), b = measuredB (f);
        EXPECT_NEAR (std::abs (a), 1.0, 1e-5) << "f " << f;
        EXPECT_NEAR (std::abs (b), 1.0, 1e-5) << "f " << f;
        double difference = std::arg (b / a) * 180.0 / pi;
        worst = std::max (worst, std::fabs (difference - 90.0));
        EXPECT_NEAR (difference, 90.0, 0.015) << "f " << f;

        if (k % 10 == 0)
        {
            const double groupA = groupDelay (modelA, f), groupB = groupDelay (modelB, f);
            EXPECT_NEAR (groupDelay (measuredA, f), groupA, 1e-3 * groupA) << "f " << f;
            EXPECT_NEAR (groupDelay (measuredB, f), groupB, 1e-3 * groupB) << "f " << f;
            EXPECT_NEAR (phaseDelayNear (measuredA, modelA, f), phaseDelay (modelA, f), 1e-3 * phaseDelay (modelA, f)) << "f " << f;
            EXPECT_NEAR (phaseDelayNear (measuredB, modelB, f), phaseDelay (modelB, f), 1e-3 * phaseDelay (modelB, f)) << "f " << f;
        }
    }
    RecordProperty ("worst_phase_error_degrees", std::to_string (worst));

    // Chain A runs exactly one sample behind: its response starts one sample later.
    EXPECT_EQ (out1[0], 0.0f);
    EXPECT_NE (out2[0], 0.0f);
}

//==============================================================================
TEST (MoogFilter, LowResonanceDcGainIsFourStagesOfOnePointThree)
{
    // Each stage passes 30% of its previous state: 1.3 at DC, times the input gain 0.18.
    const double expected = 0.18 * std::pow (1.3, 4);
    for (const float f : { 0.0f, 0.5f, 1.0f })
        for (const float r : { 0.0f, 1e-5f })
        {
            MoogFilter moog { float (fs), 20.0f };
            std::vector<float> x (1 << 16, 1e-3f);
            moog.Update (x.data(), 1, 1.0f, f, r);
            x.assign (x.size(), 1e-3f);
            moog.Update (x.data(), int (x.size()), 0.0f, f, r);
            EXPECT_NEAR (x.back() / 1e-3, expected, expected * 1e-3) << "f " << f << ", r " << r;
        }
}

TEST (MoogFilter, ResonancePeaksNearTheCutOffAndLowersTheDcGain)
{
    // A ladder's feedback trades DC gain for a peak: at r = 0.9 the response near the cut-off
    // rises far above the DC gain, which falls below the low-resonance value.
    const auto gainAt = [] (float r, double f) {
        MoogFilter moog { float (fs), 20.0f };
        return sineGain ([&] (float* x, int n) {
            moog.Update (x, 1, 1.0f, 0.6f, r);
            moog.Update (x + 1, n - 1, 0.0f, 0.6f, r);
        }, f);
    };
    double peak = 0.0, peakFrequency = 0.0;
    for (double f = 100.0; f < 10000.0; f *= 1.05)
        if (const double g = gainAt (0.9f, f); g > peak)
        {
            peak = g;
            peakFrequency = f;
        }
    const double dc = gainAt (0.9f, 20.0);
    EXPECT_LT (dc, 0.18 * std::pow (1.3, 4));
    EXPECT_GT (peak, 4.0 * dc);
    EXPECT_GT (peakFrequency, 200.0);
    EXPECT_LT (gainAt (0.9f, 4.0 * peakFrequency), 0.1 * peak);
}

//==============================================================================
namespace
{
/** Keeps one instance alive so the shared noise table outlives the filters of a test, and every
    filter made after it starts at the same noise offset. */
struct SameNoise
{
    ChambFilter keeper { float (fs), 100.0f };
};
} // namespace

TEST (ChambFilter, TypeOutsideTheFiveLeavesTheBlockAndTheNoiseAlone)
{
    SameNoise noise;
    const auto input = reference::randomValues<float> (512, 5);
    std::vector<float> reference (input), probe (input);
    {
        ChambFilter filter { float (fs), 100.0f };
        filter.Update (reference.data(), 512, 1.0f / 512, 0.5f, 0.5f);
    }
    ChambFilter filter { float (fs), 100.0f };
    filter.SetType (5);
    std::vector<float> untouched (input);
    filter.Update (untouched.data(), 512, 1.0f / 512, 0.5f, 0.5f);
    filter.UpdateCmp (untouched.data(), 512, 1.0f / 512, 0.5f, 0.5f);
    EXPECT_EQ (untouched, input);
    // Back to a low pass: exactly what a fresh filter gives, so nothing moved meanwhile.
    filter.SetType (ChambFilter::LowPass);
    filter.Update (probe.data(), 512, 1.0f / 512, 0.5f, 0.5f);
    EXPECT_EQ (probe, reference);
}

TEST (ChambFilter, BlocksOfAnySizeGiveTheResultOfOneBlock)
{
    // Every response, both updates: the low pass keeps its half step ahead inside a block only.
    SameNoise noise;
    const auto input = reference::randomValues<float> (4096, 7);
    for (int type = ChambFilter::LowPass; type <= ChambFilter::Notch; ++type)
        for (const bool limited : { false, true })
        {
            const auto run = [&] (ChambFilter& filter, float* x, int n, float c) {
                if (limited)
                    filter.UpdateCmp (x, n, c, 0.6f, 0.7f);
                else
                    filter.Update (x, n, c, 0.6f, 0.7f);
            };
            std::vector<float> whole (input), split (input);
            {
                ChambFilter filter { float (fs), 100.0f };
                filter.SetType (type);
                run (filter, whole.data(), 1, 1.0f);
                run (filter, whole.data() + 1, 4095, 0.0f);
            }
            ChambFilter filter { float (fs), 100.0f };
            filter.SetType (type);
            run (filter, split.data(), 1, 1.0f);
            for (int start = 1, size = 1; start < 4096; start += size, size = size * 3 % 61 + 1)
                run (filter, split.data() + start, std::min (size, 4096 - start), 0.0f);
            EXPECT_EQ (split, whole) << "type " << type << (limited ? ", limited" : "");
        }
}

TEST (ChambFilter, ResponsesAtDcAndAroundTheCentre)
{
    // At DC: low pass, peak and notch pass (UpdateCmp halves the input, its peak is scaled by 0.7),
    // band and high pass block.
    struct Case
    {
        int type;
        double gain, limitedGain;
    };
    const Case cases[] = { { ChambFilter::LowPass, 1.0, 0.5 }, { ChambFilter::BandPass, 0.0, 0.0 }, { ChambFilter::HighPass, 0.0, 0.0 },
                           { ChambFilter::Peak, 1.0, 0.35 }, { ChambFilter::Notch, 1.0, 0.5 } };
    for (const auto& k : cases)
        for (const bool limited : { false, true })
        {
            ChambFilter filter { float (fs), 100.0f };
            filter.SetType (k.type);
            std::vector<float> x (1 << 15, 0.25f);
            for (const auto& [start, n, c] : { std::tuple { 0, 1, 1.0f }, std::tuple { 1, (1 << 15) - 1, 0.0f } })
            {
                if (limited)
                    filter.UpdateCmp (x.data() + start, n, c, 0.5f, 0.3f);
                else
                    filter.Update (x.data() + start, n, c, 0.5f, 0.3f);
            }
            EXPECT_NEAR (x.back(), 0.25 * (limited ? k.limitedGain : k.gain), 1e-4) << "type " << k.type << (limited ? ", limited" : "");
        }

    // Around the centre: the notch's null and the band pass's peak sit together, where a two-pass
    // Chamberlin filter of coefficient F puts its centre, fc = (2 fs / pi) asin(F / 2).
    constexpr double fmin = 100.0;
    const float control = 0.5f, q = 0.9f;
    const double g0 = std::sqrt (pi * fmin / (1.22 * fs));
    const double d = std::pow ((1.25 - q) * 1.1313708, 2.0);
    const double g = g0 * std::exp (control * -std::log (g0));
    const double F = std::pow ((1.104536 - 0.1045361 * std::min (1.0, d)) * g, 2.0);
    const double centre = 2.0 * fs / pi * std::asin (F / 2.0);

    const auto gainOf = [&] (int type, double f) {
        ChambFilter filter { float (fs), float (fmin) };
        filter.SetType (type);
        return sineGain ([&] (float* x, int n) {
            filter.Update (x, 1, 1.0f, control, q);
            filter.Update (x + 1, n - 1, 0.0f, control, q);
        }, f);
    };
    double deepest = 1e9, deepestAt = 0.0, highest = 0.0, highestAt = 0.0;
    for (double f = 0.8 * centre; f < 1.25 * centre; f *= 1.005)
    {
        if (const double notch = gainOf (ChambFilter::Notch, f); notch < deepest)
        {
            deepest = notch;
            deepestAt = f;
        }
        if (const double band = gainOf (ChambFilter::BandPass, f); band > highest)
        {
            highest = band;
            highestAt = f;
        }
    }
    EXPECT_NEAR (deepestAt, centre, 0.02 * centre);
    EXPECT_NEAR (highestAt, centre, 0.02 * centre);
    EXPECT_LT (toDecibels (deepest * deepest), -30.0);
}

TEST (ChambFilter, LimitedUpdateSelfOscillatesAtABoundedLevel)
{
    // q = 1 gives a slightly negative damping: the anti-denormal noise alone grows into a steady
    // ring, which the level limiter holds.
    ChambFilter filter { float (fs), 100.0f };
    filter.SetType (ChambFilter::BandPass);
    std::vector<float> x (1 << 19, 0.0f);
    filter.UpdateCmp (x.data(), 1, 1.0f, 0.4f, 1.0f);
    filter.UpdateCmp (x.data() + 1, int (x.size()) - 1, 0.0f, 0.4f, 1.0f);
    // A steady sine: the same level second after second, its peak sqrt(2) times its RMS.
    const std::vector<float> tail (x.end() - 48000, x.end()), earlier (x.end() - 96000, x.end() - 48000);
    const double level = rms (tail);
    EXPECT_GT (level, 0.05);
    EXPECT_LT (level, 0.5);
    EXPECT_NEAR (rms (earlier), level, 0.01 * level);
    EXPECT_NEAR (*std::max_element (tail.begin(), tail.end()), level * std::sqrt (2.0), 0.02 * level);
}

} // namespace
} // namespace SynthFiltersTest
