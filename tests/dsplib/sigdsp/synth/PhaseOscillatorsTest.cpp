#include "dsplib/sigdsp/synth/AudioToPM.h"
#include "dsplib/sigdsp/synth/FMOsc.h"
#include "dsplib/sigdsp/synth/RawSawOsc.h"
#include "dsplib/sigdsp/synth/VAOsc.h"

#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace PhaseOscillatorsTest
{
namespace
{

using namespace sigdsp;
using namespace sigdsp::synthtest;

namespace
{
constexpr double fs = 48000.0;
constexpr int length = 65536;

/** lo (hi/lo)^f: the frequency a control f selects. */
double expectedFrequency (double lo, double hi, double f)
{
    return lo * std::pow (hi / lo, f);
}

const std::vector<int> noModulation (length, 0);

/** Runs an oscillator's Update (out, n, c) once with one sample and c = 1, so every smoothed
    quantity stands at its target, then returns a block of `length` samples at c = 0. */
template <typename Run>
std::vector<float> settledBlock (Run&& run)
{
    std::vector<float> out (length);
    run (out.data(), 1, 1.0f);
    run (out.data(), length, 0.0f);
    return out;
}
} // namespace

//==============================================================================
TEST (PhaseOscillators, FrequencyFromZeroCrossingsFollowsTheExponentialControl)
{
    struct Case
    {
        const char* name;
        double lo, hi, f;
    };
    const Case cases[] = {
        { "lowest", 50.0, 5000.0, 0.0 },
        { "middle", 50.0, 5000.0, 0.5 },
        { "highest", 50.0, 5000.0, 1.0 },
        { "the test tone", 1234.5, 1234.5, 0.3 },
    };
    for (const auto& k : cases)
    {
        const double expected = expectedFrequency (k.lo, k.hi, k.f);
        const float f = float (k.f);

        FMOsc fm { float (k.lo), float (k.hi), float (fs) };
        const auto fmOut = settledBlock ([&] (float* o, int n, float c) { fm.UpdateCar (o, n, c, f, 1.0f, 0.0f, noModulation.data(), false); });
        EXPECT_NEAR (zeroCrossingFrequency (fmOut, fs), expected, expected * 1e-4) << k.name;

        VAOsc va { float (k.lo), float (k.hi), float (fs) };
        const auto vaOut = settledBlock ([&] (float* o, int n, float c) { va.Update (o, n, c, f, 0.5f, noModulation.data()); });
        EXPECT_NEAR (zeroCrossingFrequency (vaOut, fs), expected, expected * 1e-4) << k.name;

        RawSawOsc raw { float (k.lo), float (k.hi), float (fs) };
        const auto rawOut = settledBlock ([&] (float* o, int n, float c) { raw.Update (o, n, c, f, noModulation.data()); });
        EXPECT_NEAR (zeroCrossingFrequency (rawOut, fs), expected, expected * 1e-4) << k.name;
    }
}

TEST (PhaseOscillators, RawSawSlowRangeKeepsItsIncrementsUnsignedUpToItsLimit)
{
    // Both frequencies at or below 0.0038 fs: the slow range, whose increments are 256 times finer
    // and reach 0.97 x 2^32 at the top: read as signed they would run the saw backwards.
    const double hi = 0.0038 * fs;
    for (const double f : { 0.0, 0.5, 1.0 })
    {
        RawSawOsc raw (0.5f, float (hi), float (fs));
        std::vector<float> out (1 << 20);
        raw.Update (out.data(), 1, 1.0f, float (f), noModulation.data());
        std::vector<int> pm (out.size(), 0);
        raw.Update (out.data(), int (out.size()), 1.0f, float (f), pm.data());
        const double expected = expectedFrequency (0.5, hi, f);
        EXPECT_NEAR (zeroCrossingFrequency (out, fs), expected, expected * 1e-4) << "f = " << f;
        // Rising: each step up is the increment >> 8, one 2^-31 step of the saw per unit.
        EXPECT_GT (out[1000], out[999]);
    }
}

TEST (PhaseOscillators, SetPhaseStartsTheNextUpdateThere)
{
    // The raw saw reads its phase directly: phase 2^30 is 0.5, phase 0 is 0.
    RawSawOsc raw (100.0f, 100.0f, float (fs));
    float out[4];
    const int pm[4] = {};
    raw.Update (out, 4, 1.0f, 0.0f, pm);
    raw.SetPhase (0.25f);
    raw.Update (out, 1, 1.0f, 0.0f, pm);
    EXPECT_EQ (out[0], 0.5f);
    raw.SetPhase (1.0f);
    raw.Update (out, 1, 1.0f, 0.0f, pm);
    EXPECT_EQ (out[0], 0.0f);
    raw.SetPhase (-3.0f); // clamped to 0
    raw.Update (out, 1, 1.0f, 0.0f, pm);
    EXPECT_EQ (out[0], 0.0f);

    // A phase offset adds for its sample only.
    const int quarter[2] = { 1 << 30, 0 };
    raw.SetPhase (0.0f);
    raw.Update (out, 2, 0.0f, 0.0f, quarter);
    EXPECT_EQ (out[0], 0.5f);
    EXPECT_LT (out[1], 0.01f);
}

//==============================================================================
TEST (FMOsc, NewCarrierStartsSilentThenPlaysTheTableCosine)
{
    // Amplitude and increment start at 0 and take their targets after the first sample: sample 0
    // is silent, sample 1 reads phase 0 at full amplitude, then the phase advances by the lowest
    // frequency's increment.
    const float lo = 440.0f;
    FMOsc fm (lo, 880.0f, float (fs));
    std::vector<float> out (2000);
    fm.UpdateCar (out.data(), 1, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), false);
    EXPECT_EQ (out[0], 0.0f);
    fm.UpdateCar (out.data() + 1, int (out.size()) - 1, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), false);

    const auto increment = double (std::uint32_t (float (phaseUnit * lo / fs)));
    const double amplitude = 16383.0 * 4095.0 / 67108864.0;
    for (std::size_t i = 1; i < out.size(); ++i)
    {
        const double phase = std::fmod (double (i - 1) * increment, phaseUnit);
        // The table holds 16-bit values at steps of 2 pi / 32768 of the truncated phase.
        EXPECT_NEAR (out[i], std::cos (2.0 * pi * phase / phaseUnit) * amplitude, 3e-4) << "sample " << i;
    }
}

TEST (FMOsc, ModulatorOfEightCyclesWrapsAndStillModulates)
{
    // Carrier at 1000 Hz driven by a 250 Hz modulator at full amplitude: about 8 cycles of phase
    // deviation, which wraps in 32 bits; the carrier must still follow cos(carrier + deviation).
    constexpr int n = 4096;
    FMOsc modulator (250.0f, 250.0f, float (fs));
    FMOsc carrier (1000.0f, 1000.0f, float (fs));
    std::vector<int> pm (n);
    std::vector<float> out (n);
    modulator.UpdateMod (pm.data(), 1, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), false);
    carrier.UpdateCar (out.data(), 1, 1.0f, 0.0f, 1.0f, 0.0f, pm.data(), false);
    modulator.UpdateMod (pm.data(), n, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), false);
    carrier.UpdateCar (out.data(), n, 1.0f, 0.0f, 1.0f, 0.0f, pm.data(), false);

    const double modIncrement = double (std::uint32_t (float (phaseUnit * 250.0 / fs)));
    const double carIncrement = double (std::uint32_t (float (phaseUnit * 1000.0 / fs)));
    const double deviationCycles = 16383.0 * double (2147483520 >> 10) / phaseUnit;
    ASSERT_GT (deviationCycles, 7.9);
    bool wrapped = false;
    for (int i = 0; i < n; ++i)
    {
        // Both oscillators read phase i x increment in this block (one warm-up sample before).
        const double modPhase = double (i) * modIncrement / phaseUnit;
        const double deviation = deviationCycles * std::cos (2.0 * pi * modPhase);
        wrapped = wrapped || std::fabs (deviation) > 0.5;
        const double carPhase = double (i) * carIncrement / phaseUnit + deviation;
        EXPECT_NEAR (out[i], std::cos (2.0 * pi * carPhase) * 16383.0 * 6.1020255e-5, 0.03) << "sample " << i;
    }
    EXPECT_TRUE (wrapped);
}

TEST (FMOsc, FeedbackAddsHarmonicsAndAddAccumulates)
{
    constexpr int n = 8192;
    FMOsc plain (1000.0f, 1000.0f, float (fs)), fed (1000.0f, 1000.0f, float (fs));
    std::vector<float> a (n), b (n);
    plain.UpdateCar (a.data(), 1, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), false);
    fed.UpdateCar (b.data(), 1, 1.0f, 0.0f, 1.0f, 1.0f, noModulation.data(), false);
    plain.UpdateCar (a.data(), n, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), false);
    fed.UpdateCar (b.data(), n, 1.0f, 0.0f, 1.0f, 1.0f, noModulation.data(), false);

    // Feedback turns the sine toward a saw: the third harmonic rises far above the plain sine's.
    const auto harmonic = [] (const std::vector<float>& x, int h) { return std::abs (responseAt (x, h * 1000.0 / fs)); };
    EXPECT_LT (harmonic (a, 3) / harmonic (a, 1), 3e-3); // the table's 16 bits and truncated phase
    EXPECT_GT (harmonic (b, 3) / harmonic (b, 1), 0.05);

    // add = true accumulates onto what is in the block.
    FMOsc again (1000.0f, 1000.0f, float (fs));
    std::vector<float> sum (n, 0.25f);
    again.UpdateCar (sum.data(), 1, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), true);
    sum.assign (n, 0.25f);
    again.UpdateCar (sum.data(), n, 1.0f, 0.0f, 1.0f, 0.0f, noModulation.data(), true);
    for (int i = 0; i < n; i += 97)
        EXPECT_FLOAT_EQ (sum[std::size_t (i)], 0.25f + a[std::size_t (i)]) << "sample " << i;
}

//==============================================================================
TEST (VAOsc, AliasEnergyFarBelowTheNaiveWaveforms)
{
    // 65536 samples at 1234.5 Hz / 48 kHz; the naive saw is the raw saw oscillator, the naive pulse
    // its difference with a shifted copy.
    const double f0 = 1234.5;
    VAOsc saw { float (f0), float (f0), float (fs) };
    const auto sawOut = settledBlock ([&] (float* o, int n, float c) { saw.Update (o, n, c, 0.0f, 0.5f, noModulation.data()); });

    VAOsc pulse { float (f0), float (f0), float (fs) };
    pulse.SetShape (1);
    const auto pulseOut = settledBlock ([&] (float* o, int n, float c) { pulse.Update (o, n, c, 0.0f, 0.3f, noModulation.data()); });

    RawSawOsc raw { float (f0), float (f0), float (fs) };
    const auto naiveSaw = settledBlock ([&] (float* o, int n, float c) { raw.Update (o, n, c, 0.0f, noModulation.data()); });
    std::vector<float> naivePulse (length);
    for (int i = 0; i < length; ++i)
    {
        const double phase = std::fmod (f0 * i / fs, 1.0);
        naivePulse[std::size_t (i)] = phase < 0.3 ? 0.7f : -0.3f;
    }

    // The correction spans two increments on each side of a jump: the folded energy is pushed far
    // down in the lower band and less so toward the Nyquist frequency, where the output stage's lift
    // meets it.
    struct Band
    {
        double below, advantage;
    };
    for (const Band band : { Band { 10000.0, 45.0 }, Band { 24000.0, 10.0 } })
    {
        const double sawAlias = toDecibels (aliasEnergyRatio (sawOut, f0, fs, band.below));
        const double pulseAlias = toDecibels (aliasEnergyRatio (pulseOut, f0, fs, band.below));
        const double naiveSawAlias = toDecibels (aliasEnergyRatio (naiveSaw, f0, fs, band.below));
        const double naivePulseAlias = toDecibels (aliasEnergyRatio (naivePulse, f0, fs, band.below));
        EXPECT_LT (sawAlias, naiveSawAlias - band.advantage) << "below " << band.below << " Hz: " << sawAlias << " dB against " << naiveSawAlias;
        EXPECT_LT (pulseAlias, naivePulseAlias - band.advantage) << "below " << band.below << " Hz: " << pulseAlias << " dB against " << naivePulseAlias;
    }
}

TEST (VAOsc, PulseHasItsLevelsAndDutyCycle)
{
    // Width 0.25 at a low frequency: levels 0.75 and -0.25, high a quarter of the time.
    VAOsc pulse (100.0f, 100.0f, float (fs));
    pulse.SetShape (1);
    const auto out = settledBlock ([&] (float* o, int n, float c) { pulse.Update (o, n, c, 0.0f, 0.25f, noModulation.data()); });
    int high = 0;
    double mean = 0.0;
    const int period = 480, periods = length / period;
    for (int i = 0; i < periods * period; ++i)
    {
        high += out[std::size_t (i)] > 0.25f;
        mean += out[std::size_t (i)];
    }
    EXPECT_NEAR (double (high) / (periods * period), 0.25, 0.01);
    EXPECT_NEAR (mean / (periods * period), 0.0, 0.01);
    // High from a quarter to half of the cycle: the mirrored saw wraps there.
    EXPECT_NEAR (out[std::size_t (period * 10 + 180)], 0.75f, 0.01f);
    EXPECT_NEAR (out[std::size_t (period * 10 + 360)], -0.25f, 0.01f);
}

TEST (VAOsc, PulseOfWidthZeroOrOneIsPracticallySilent)
{
    for (const float w : { 0.0f, 1.0f })
    {
        VAOsc pulse (1234.5f, 1234.5f, float (fs));
        pulse.SetShape (1);
        const auto out = settledBlock ([&] (float* o, int n, float c) { pulse.Update (o, n, c, 0.0f, w, noModulation.data()); });
        // Past the settling of the output stage, only the rounding of the table index is left.
        EXPECT_LT (rms (out.data() + 64, out.size() - 64), 1e-3) << "w = " << w;
    }
}

//==============================================================================
TEST (AudioToPM, LowFrequencyGainIsFourTimesAmountCyclesAndCutOffIsThreeDecibelsDown)
{
    constexpr float fc = 500.0f;
    constexpr int n = 48000;

    // A constant input of 0.1 at amount 0.5 settles to 0.2 cycles.
    AudioToPM dc { float (fs), fc };
    std::vector<float> in (n, 0.1f);
    std::vector<int> out (n);
    dc.Update (in.data(), out.data(), 1, 1.0f, 0.5f);
    dc.Update (in.data(), out.data(), n, 1.0f, 0.5f);
    EXPECT_NEAR (out.back() / phaseUnit, 0.2, 1e-6);

    // At the cut-off, the bilinear one-pole passes 1/sqrt(2) of the low-frequency gain.
    AudioToPM tone { float (fs), fc };
    for (int i = 0; i < n; ++i)
        in[std::size_t (i)] = float (0.1 * std::sin (2.0 * pi * fc * i / fs));
    tone.Update (in.data(), out.data(), 1, 1.0f, 0.5f);
    tone.Update (in.data(), out.data(), n, 1.0f, 0.5f);
    std::vector<float> steady (out.end() - 9600, out.end());
    for (auto& v : steady)
        v = float (v / phaseUnit);
    EXPECT_NEAR (rms (steady) * std::sqrt (2.0), 0.2 / std::sqrt (2.0), 0.2 * 2e-3);
}

} // namespace
} // namespace PhaseOscillatorsTest
