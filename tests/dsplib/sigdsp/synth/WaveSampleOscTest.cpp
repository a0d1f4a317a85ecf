#include "dsplib/sigdsp/synth/SampleOsc.h"
#include "dsplib/sigdsp/synth/WaveOsc.h"

#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace WaveSampleOscTest
{
namespace
{

using namespace sigdsp;
using namespace sigdsp::synthtest;

namespace
{
constexpr double fs = 48000.0;
constexpr int tableLength = 2048;

/** Harmonics 1 .. u/2 - 1 as packed (real, imaginary) pairs: u - 2 values. */
std::vector<float> spectrumOf (int u, const std::vector<std::pair<int, float>>& harmonics)
{
    std::vector<float> data (static_cast<std::size_t> (u - 2), 0.0f);
    for (const auto& [h, amplitude] : harmonics)
        data[std::size_t (2 * (h - 1))] = amplitude;
    return data;
}

std::vector<float> sawSpectrum (int u)
{
    std::vector<std::pair<int, float>> harmonics;
    for (int h = 1; h < u / 2; ++h)
        harmonics.emplace_back (h, 1.0f / float (h));
    return spectrumOf (u, harmonics);
}

/** A settled block of n samples at controls f and morph (one warm-up sample at c = 1). */
std::vector<float> play (WaveOsc& osc, int n, float f, float morph)
{
    std::vector<float> out (static_cast<std::size_t> (n));
    const std::vector<int> pm (std::size_t (n), 0);
    osc.Update (out.data(), 1, 1.0f, f, 0.0f, morph, pm.data());
    osc.Update (out.data(), n, 0.0f, f, 0.0f, morph, pm.data());
    return out;
}
} // namespace

//==============================================================================
TEST (WaveOsc, OneHarmonicTablePlaysASineOfRmsHalfUntilItsBandDropsIt)
{
    WaveOsc osc (tableLength, 2, 20.0f, 20000.0f, float (fs));
    const auto sine = spectrumOf (tableLength, { { 1, 1.0f } });
    osc.LoadTable (sine.data(), 0);

    // The harmonic is kept while the band's top harmonic bound allows it; from there up the
    // oscillator is silent, and it never returns.
    bool dropped = false;
    int sounding = 0;
    for (int step = 0; step <= 50; ++step)
    {
        const float f = float (step) / 50.0f;
        const auto out = play (osc, 1 << 16, f, 0.0f);
        const double level = rms (out);
        if (level < 1e-6)
        {
            dropped = true;
            continue;
        }
        ++sounding;
        EXPECT_FALSE (dropped) << "f = " << f;
        EXPECT_NEAR (level, 0.5, 2e-3) << "f = " << f;
        const double expected = 20.0 * std::pow (1000.0, double (f));
        EXPECT_NEAR (zeroCrossingFrequency (out, fs), expected, expected * 1e-4) << "f = " << f;
    }
    EXPECT_TRUE (dropped);
    EXPECT_GT (sounding, 40);
}

TEST (WaveOsc, SawTableFoldsNothingBelowEighteenKilohertzAtAnyPitch)
{
    // Each band keeps only harmonics that stay below fs - 18 kHz, so whatever folds over the
    // Nyquist frequency lands above 18 kHz: below it only the true harmonics sound.
    WaveOsc osc (tableLength, 2, 20.0f, 20000.0f, float (fs));
    const auto saw = sawSpectrum (tableLength);
    osc.LoadTable (saw.data(), 0);
    for (const float f : { 0.1f, 0.2f, 0.35f, 0.5f, 0.7f, 0.85f })
    {
        const auto out = play (osc, 1 << 16, f, 0.0f);
        const double f0 = 20.0 * std::pow (1000.0, double (f));
        EXPECT_LT (toDecibels (aliasEnergyRatio (out, f0, fs, 18000.0)), -60.0) << "f = " << f;
    }
}

TEST (WaveOsc, MorphCrossesTheWaveforms)
{
    // Three waveforms: harmonic 1, 2 and 3 at equal level. morph 0 and 1 play the first and last,
    // 0.25 the mean of the first two.
    WaveOsc osc (tableLength, 3, 300.0f, 300.0f, float (fs));
    for (int v = 0; v < 3; ++v)
    {
        const auto data = spectrumOf (tableLength, { { v + 1, 1.0f } });
        osc.LoadTable (data.data(), v);
    }
    const auto partial = [] (const std::vector<float>& x, int h) { return std::abs (responseAt (x, h * 300.0 / fs)) / double (x.size()); };
    constexpr int n = 48000;

    const auto first = play (osc, n, 0.0f, 0.0f);
    EXPECT_NEAR (partial (first, 1), 0.5 / std::sqrt (2.0), 1e-3);
    EXPECT_LT (partial (first, 2), 1e-4);

    const auto last = play (osc, n, 0.0f, 1.0f);
    EXPECT_NEAR (partial (last, 3), 0.5 / std::sqrt (2.0), 1e-3);
    EXPECT_LT (partial (last, 2), 1e-4);

    const auto between = play (osc, n, 0.0f, 0.25f);
    EXPECT_NEAR (partial (between, 1), 0.25 / std::sqrt (2.0), 1e-3);
    EXPECT_NEAR (partial (between, 2), 0.25 / std::sqrt (2.0), 1e-3);
    EXPECT_LT (partial (between, 3), 1e-4);

    // A ramp factor far above 1/n cannot carry the morph past the last waveform.
    std::vector<float> out (4096);
    const std::vector<int> pm (out.size(), 0);
    osc.Update (out.data(), int (out.size()), 1.0f, 0.0f, 0.0f, 0.0f, pm.data());
    osc.Update (out.data(), int (out.size()), 1.0f, 0.0f, 0.0f, 1.0f, pm.data());
    EXPECT_LE (rms (out), 0.5 + 1e-3);
}

TEST (WaveOsc, SmallSizesEqualLimitsAndOversizedTables)
{
    // len 3 gives 4 samples a cycle, whose one harmonic no band keeps (it reads just 2 values of
    // spectrum); len 5 gives 8 samples and keeps harmonics 1 and 2. nw 1 holds 2 waveforms.
    WaveOsc tiny (3, 1, 100.0f, 100.0f, float (fs));
    const float one[2] = { 1.0f, 0.0f };
    tiny.LoadTable (one, 1);
    EXPECT_EQ (rms (play (tiny, 4800, 0.0f, 1.0f)), 0.0);

    WaveOsc small (5, 1, 100.0f, 100.0f, float (fs));
    const auto fundamental = spectrumOf (8, { { 1, 1.0f } });
    small.LoadTable (fundamental.data(), 1);
    small.LoadTable (fundamental.data(), 2); // outside: nothing
    EXPECT_EQ (rms (play (small, 4800, 0.0f, 0.0f)), 0.0);
    // Eight samples a cycle, linearly interpolated, lose some level against the stored RMS of 0.5.
    EXPECT_NEAR (rms (play (small, 4800, 0.0f, 1.0f)), 0.46, 0.03);

    // Equal limits: band 0 at any control, and the pitch stays put.
    WaveOsc fixed (tableLength, 2, 440.0f, 440.0f, float (fs));
    const auto sine = spectrumOf (tableLength, { { 1, 1.0f } });
    fixed.LoadTable (sine.data(), 0);
    for (const float f : { 0.0f, 0.5f, 1.0f })
    {
        const auto out = play (fixed, 48000, f, 0.0f);
        EXPECT_NEAR (rms (out), 0.5, 2e-3) << "f = " << f;
        EXPECT_NEAR (zeroCrossingFrequency (out, fs), 440.0, 0.05) << "f = " << f;
    }

    // A table too large to address falls back to a silent oscillator.
    WaveOsc huge (1 << 30, 65536, 20.0f, 20000.0f, float (fs));
    huge.LoadTable (sine.data(), 0);
    EXPECT_EQ (rms (play (huge, 256, 0.5f, 0.5f)), 0.0);
}

TEST (WaveOsc, SetPhaseStartsAQuarterCycleIn)
{
    WaveOsc osc (tableLength, 2, 440.0f, 440.0f, float (fs));
    const auto cosine = spectrumOf (tableLength, { { 1, 1.0f } });
    osc.LoadTable (cosine.data(), 0);
    play (osc, 100, 0.0f, 0.0f);
    std::vector<float> out (1);
    const int pm[1] = {};
    // A real harmonic is a cosine of RMS 0.5: peak 0.707 at phase 0, zero a quarter cycle in.
    osc.SetPhase (0.0f);
    osc.Update (out.data(), 1, 0.0f, 0.0f, 0.0f, 0.0f, pm);
    EXPECT_NEAR (out[0], std::sqrt (0.5), 5e-4); // the RMS counts the guard sample too
    osc.SetPhase (0.25f);
    osc.Update (out.data(), 1, 0.0f, 0.0f, 0.0f, 0.0f, pm);
    EXPECT_NEAR (out[0], 0.0, 5e-4);
}

//==============================================================================
namespace
{
constexpr int sampleLength = 4800;

/** Low-frequency content well inside the flat band of the playback chain. */
std::vector<float> testSignal (int n)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[std::size_t (i)] = float (0.4 * std::sin (2.0 * pi * 440.0 * i / fs) + 0.3 * std::sin (2.0 * pi * 3000.0 * i / fs + 1.0)
                                    + 0.2 * std::sin (2.0 * pi * 7000.0 * i / fs + 2.0));
    return x;
}

/** The relative error of y against x in dB. */
double errorDecibels (const float* y, const float* x, std::size_t n)
{
    double error = 0.0, signal = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        error += (double (y[i]) - x[i]) * (double (y[i]) - x[i]);
        signal += double (x[i]) * x[i];
    }
    return toDecibels (error / signal);
}
} // namespace

TEST (SampleOsc, KernelPhasesSumToAboutOneAndPeakAtTheirCentre)
{
    // Unprepared unit impulses read tap by tap: sample 0 of a block reads phase 0, sample 1 after a
    // speed of 2047/2048 reads phase 2047. Phase 0 peaks at tap 4, phase 2047 at tap 5.
    SampleOsc osc;
    for (const int phase : { 0, 2047 })
    {
        double sum = 0.0;
        int peak = -1;
        float peakValue = 0.0f;
        for (int t = 0; t < 10; ++t)
        {
            std::vector<float> data (64, 0.0f);
            data[std::size_t (20 + t)] = 1.0f; // a start of 16 reads from 16 + 4
            float out[2];
            osc.Update (out, data.data(), 2, 0.0f, 2047.0f / 2048.0f, 40, 16, 0.0f);
            const float tap = out[phase == 0 ? 0 : 1];
            sum += tap;
            if (tap > peakValue)
            {
                peakValue = tap;
                peak = t;
            }
        }
        EXPECT_NEAR (sum, 0.997, 1e-3) << "phase " << phase;
        EXPECT_EQ (peak, phase == 0 ? 4 : 5) << "phase " << phase;
    }
}

TEST (SampleOsc, SpeedOneReproducesTheInputAndStopsPastTheEnd)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        const auto original = testSignal (sampleLength);
        std::vector<float> data (original);
        data.resize (sampleLength + 16);
        SampleOsc::PreComp (data.data(), sampleLength, 0, float (rate));

        SampleOsc osc;
        std::vector<float> out (sampleLength + 100, 1.0f);
        EXPECT_EQ (osc.Update (out.data(), data.data(), 1000, 0.0f, 1.0f, sampleLength, 0, 0.0f), 0);
        // The block in which the position passes the end returns 1 and is silent from there.
        EXPECT_EQ (osc.Update (out.data() + 1000, data.data(), sampleLength - 1000 + 100, 0.0f, 1.0f, sampleLength, -1, 0.0f), 1);
        // The edges see the lift filter's start-up and the zeros after the data.
        EXPECT_LT (errorDecibels (out.data() + 16, original.data() + 16, sampleLength - 32), -40.0) << "rate " << rate;
        for (int i = sampleLength; i < sampleLength + 100; ++i)
            EXPECT_EQ (out[std::size_t (i)], 0.0f) << "sample " << i;
        // Stopped: further blocks stay silent.
        EXPECT_EQ (osc.Update (out.data(), data.data(), 10, 0.0f, 1.0f, sampleLength, -1, 0.0f), 1);
    }
}

TEST (SampleOsc, HalfSpeedInterpolatesAnOctaveDown)
{
    const auto original = testSignal (sampleLength);
    std::vector<float> data (original);
    data.resize (sampleLength + 16);
    SampleOsc::PreComp (data.data(), sampleLength, 0, float (fs));

    SampleOsc osc;
    std::vector<float> out (2 * sampleLength - 200);
    EXPECT_EQ (osc.Update (out.data(), data.data(), int (out.size()), 0.0f, 0.5f, sampleLength, 0, 0.0f), 0);
    std::vector<float> expected (out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = 0.5 * double (i);
        expected[i] = float (0.4 * std::sin (2.0 * pi * 440.0 * t / fs) + 0.3 * std::sin (2.0 * pi * 3000.0 * t / fs + 1.0)
                             + 0.2 * std::sin (2.0 * pi * 7000.0 * t / fs + 2.0));
    }
    EXPECT_LT (errorDecibels (out.data() + 32, expected.data() + 32, out.size() - 64), -40.0);
}

TEST (SampleOsc, LoopWrapsIntoTheLastSamplesIndefinitely)
{
    // A sine of exactly 10 periods over the 1200-sample loop: looped playback continues it.
    constexpr int loop = 1200;
    std::vector<float> data (sampleLength + 16);
    const auto sineAt = [] (double i) { return float (0.5 * std::sin (2.0 * pi * 10.0 * i / loop)); };
    for (int i = 0; i < sampleLength; ++i)
        data[std::size_t (i)] = sineAt (i);
    SampleOsc::PreComp (data.data(), sampleLength, loop, float (fs));

    SampleOsc osc;
    std::vector<float> out (512);
    int start = 0;
    double error = 0.0, signal = 0.0;
    for (int block = 0; block < 200; ++block)
    {
        EXPECT_EQ (osc.Update (out.data(), data.data(), int (out.size()), 0.0f, 1.0f, sampleLength, block == 0 ? 0 : -1, float (loop)), 0);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const int played = start + int (i);
            if (played < 16)
                continue;
            const float expected = sineAt (played); // the loop length holds whole periods
            error += (double (out[i]) - expected) * (double (out[i]) - expected);
            signal += double (expected) * expected;
        }
        start += int (out.size());
    }
    ASSERT_GT (start, 20 * sampleLength);
    EXPECT_LT (toDecibels (error / signal), -40.0);
}

TEST (SampleOsc, BackwardsPlaybackReturnsMinusOneBeforeTheStart)
{
    const auto original = testSignal (sampleLength);
    std::vector<float> data (original);
    data.resize (sampleLength + 16);
    SampleOsc::PreComp (data.data(), sampleLength, 0, float (fs));

    SampleOsc osc;
    const int from = 3000;
    std::vector<float> out (from + 50, 1.0f);
    EXPECT_EQ (osc.Update (out.data(), data.data(), int (out.size()), 0.0f, -1.0f, sampleLength, from, 0.0f), -1);
    // Sample `from` played first, then the ones before it, down to 0, then silence.
    std::vector<float> reversed (static_cast<std::size_t> (from + 1));
    for (int i = 0; i <= from; ++i)
        reversed[std::size_t (i)] = original[std::size_t (from - i)];
    EXPECT_LT (errorDecibels (out.data(), reversed.data(), std::size_t (from - 16)), -40.0);
    for (std::size_t i = std::size_t (from + 5); i < out.size(); ++i)
        EXPECT_EQ (out[i], 0.0f) << "sample " << i;

    // Turning the speed positive brings playback back from sample 0.
    // c = 1/n glides the increment from -1 to +1 while silent, which sets the position to 0.
    std::vector<float> again (100);
    EXPECT_EQ (osc.Update (again.data(), data.data(), 100, 0.01f, 1.0f, sampleLength, -1, 0.0f), -1);
    EXPECT_EQ (osc.Update (again.data(), data.data(), 100, 0.0f, 1.0f, sampleLength, -1, 0.0f), 0);
}

} // namespace
} // namespace WaveSampleOscTest
