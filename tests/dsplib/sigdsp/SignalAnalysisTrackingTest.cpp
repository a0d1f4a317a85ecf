#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SignalAnalysis.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace SignalAnalysisTrackingTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::SignalAnalysis;
using sigdsp::reference::randomValues;

namespace
{
using Values = std::vector<float>;
constexpr double pi = 3.14159265358979323846;

Values cosine (int n, double cyclesPerSample, double amplitude, double phase)
{
    Values x (static_cast<size_t> (n));
    for (int j = 0; j < n; ++j)
        x[size_t (j)] = float (amplitude * std::cos (2 * pi * cyclesPerSample * j + phase));
    return x;
}

/** Magnitude and reassigned-frequency arrays of n/2 bins with peaks at the given frequencies. */
struct PeakSpectrum
{
    explicit PeakSpectrum (int size) : n (size), mag (size_t (size) / 2, 0.0f), fr (size_t (size) / 2, 0.0f)
    {
        for (int k = 0; k < size / 2; ++k)
            fr[size_t (k)] = float (k) / float (size);
    }

    void addPeak (double frequency, float magnitude)
    {
        const auto bin = size_t (std::lround (frequency * n));
        mag[bin] = magnitude;
        fr[bin] = float (frequency);
    }

    int n;
    Values mag, fr;
};
} // namespace

//==============================================================================
TEST (SignalAnalysisTracking, NlmsIdentifiesAnUnknownFir)
{
    // d = h * x with h applied newest sample first; w[0] weighs the oldest tap, so w converges to
    // h reversed. Blocks shorter than the order exercise the carried history.
    const Values h { 0.5f, -0.3f, 0.2f, 0.1f, -0.05f };
    const int order = 4, n = 6000;
    const auto x = randomValues<float> (size_t (n), 17u);
    Values d (static_cast<size_t> (n), 0.0f);
    for (int i = 0; i < n; ++i)
        for (int m = 0; m <= order && m <= i; ++m)
            d[size_t (i)] += h[size_t (m)] * x[size_t (i - m)];

    Values w (static_cast<size_t> (order + 1), 0.0f), hist (static_cast<size_t> (order), 0.0f), e (static_cast<size_t> (n));
    int at = 0;
    for (int block = 0; at < n; ++block)
    {
        const int size = std::min ((block % 3 == 0) ? 2 : 97, n - at);
        SignalAnalysis::nlms (e.data() + at, x.data() + at, d.data() + at, w.data(), hist.data(), size, order, 0.5f);
        at += size;
    }
    EXPECT_EQ (e[0], d[0]); // weights start at zero
    for (int m = 0; m <= order; ++m)
        EXPECT_NEAR (w[size_t (m)], h[size_t (order - m)], 1e-4f) << m;
    EXPECT_LT (BlockOps::rms (e.data() + n - 500, 500), 1e-4f);
    EXPECT_EQ (hist, Values (x.end() - order, x.end()));
}

TEST (SignalAnalysisTracking, NlmsWithTheInputAsTargetBecomesTheIdentity)
{
    const int order = 3, n = 3000;
    const auto x = randomValues<float> (size_t (n), 23u);
    Values w (static_cast<size_t> (order + 1), 0.0f), hist (static_cast<size_t> (order), 0.0f), e (static_cast<size_t> (n));
    SignalAnalysis::nlms (e.data(), x.data(), x.data(), w.data(), hist.data(), n, order, 0.3f);
    EXPECT_EQ (e[0], x[0]);
    EXPECT_NEAR (w[size_t (order)], 1.0f, 1e-4f);
    for (int m = 0; m < order; ++m)
        EXPECT_NEAR (w[size_t (m)], 0.0f, 1e-4f) << m;
}

TEST (SignalAnalysisTracking, CostasLoopLocksOntoACarrier)
{
    const double carrier = 0.05;
    const int n = 8000;
    const auto x = cosine (n, carrier, 1.0, 0.7);
    float f = 0.048f, ph = 0.0f;
    float st[2] = { 0, 0 };
    Values y (static_cast<size_t> (2 * n));
    for (int at = 0; at < n; at += 500)
        SignalAnalysis::costas (x.data() + at, y.data() + 2 * at, 500, 0.002f, 0.002f, f, ph, st);

    EXPECT_NEAR (f, carrier, 2e-5);
    // Locked: the in-phase arm carries the amplitude, the quadrature arm nothing (both arms ripple
    // at twice the carrier, so they are averaged over whole periods).
    double inPhase = 0, quadrature = 0;
    for (int i = n - 200; i < n; ++i)
    {
        inPhase += y[size_t (2 * i)] / 200.0;
        quadrature += y[size_t (2 * i + 1)] / 200.0;
    }
    EXPECT_NEAR (inPhase, 1.0, 0.01);
    EXPECT_NEAR (quadrature, 0.0, 0.01);
    // The oscillator's phase follows the carrier's.
    const double expected = std::remainder (2 * pi * carrier * n + 0.7, 2 * pi);
    EXPECT_NEAR (std::remainder (ph - expected, 2 * pi), 0.0, 0.02);
}

// Several threads run loops at once; the shared offset generator is advanced atomically (a run
// under ThreadSanitizer checks it), and each loop still locks.
TEST (SignalAnalysisTrackingTsan, CostasLoopsOnSeveralThreads)
{
    std::vector<std::thread> threads;
    std::vector<float> frequencies (4, 0.0f);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &frequencies] {
            const double carrier = 0.03 + 0.01 * t;
            const auto x = cosine (8000, carrier, 1.0, 0.0);
            Values y (16000);
            float f = float (carrier) - 0.001f, ph = 0.0f;
            float st[2] = { 0, 0 };
            for (int at = 0; at < 8000; at += 20)
                SignalAnalysis::costas (x.data() + at, y.data() + 2 * at, 20, 0.002f, 0.002f, f, ph, st);
            frequencies[size_t (t)] = f;
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_NEAR (frequencies[size_t (t)], 0.03 + 0.01 * t, 3e-5) << t;
}

TEST (SignalAnalysisTracking, Envelopes)
{
    const Values constant (200, -0.5f);
    Values y (200);
    float s = 0.0f;
    SignalAnalysis::envelope (constant.data(), y.data(), s, 200, 10.0f, 10.0f, 2);
    EXPECT_NEAR (y.back(), 0.5f, 1e-4f);
    s = 0.0f;
    SignalAnalysis::envelope (constant.data(), y.data(), s, 200, 10.0f, 10.0f, 1);
    EXPECT_NEAR (y.back(), 0.25f, 1e-4f);

    // Peak envelope of a step up and down: attack and release coefficients 1/4 and 1/20.
    Values step (40, 0.0f);
    std::fill (step.begin(), step.begin() + 20, 1.0f);
    Values peak (40);
    s = 0.0f;
    SignalAnalysis::envelope (step.data(), peak.data(), s, 40, 4.0f, 20.0f, 0);
    EXPECT_NEAR (peak[0], 0.25f, 1e-6f);
    EXPECT_NEAR (peak[1], 0.25f + 0.75f * 0.25f, 1e-6f);
    EXPECT_NEAR (peak[20], peak[19] * (1.0f - 0.05f), 1e-6f);
    EXPECT_EQ (s, peak.back());
}

TEST (SignalAnalysisTracking, FundamentalOfASinusoidByEveryMethod)
{
    const auto x = cosine (1024, 1.0 / 40, 0.8, 0.2);
    for (int method = 0; method <= 3; ++method)
    {
        const auto result = SignalAnalysis::fundamental (x.data(), 1024, method);
        EXPECT_NEAR (1.0 / result.re, 40.0, 0.05) << "method " << method;
        EXPECT_GT (result.im, 0.98f) << "method " << method;
    }

    // A harmonic tone with a weak fundamental: still the period, not a multiple.
    Values tone (1024, 0.0f);
    for (int h = 1; h <= 4; ++h)
        for (int j = 0; j < 1024; ++j)
            tone[size_t (j)] += float ((h == 1 ? 0.3 : 1.0 / h) * std::cos (2 * pi * h * j / 73.0 + h));
    for (int method = 0; method <= 3; ++method)
        EXPECT_NEAR (1.0 / SignalAnalysis::fundamental (tone.data(), 1024, method).re, 73.0, 0.5) << "method " << method;
}

TEST (SignalAnalysisTracking, FundamentalOfNoiseAndOfSignalsWithoutAPeak)
{
    const auto noise = randomValues<float> (2048, 31u);
    for (int method = 0; method <= 3; ++method)
        EXPECT_LT (SignalAnalysis::fundamental (noise.data(), 2048, method).im, 0.5f) << "method " << method;

    // A slow ramp keeps every autocorrelation lag positive and has no local maximum: the search
    // ends at half the block, and the interpolation there reads one lag beyond it.
    Values ramp (256);
    for (int i = 0; i < 256; ++i)
        ramp[size_t (i)] = 1.0f + 0.001f * float (i);
    for (int method = 0; method <= 3; ++method)
    {
        const auto result = SignalAnalysis::fundamental (ramp.data(), 256, method);
        EXPECT_TRUE (std::isfinite (result.re)) << "method " << method;
        EXPECT_GE (result.im, 0.0f);
        EXPECT_LE (result.im, 1.0f);
    }
    const Values silence (64, 0.0f);
    EXPECT_EQ (SignalAnalysis::fundamental (silence.data(), 64, 0).im, 0.0f);
}

TEST (SignalAnalysisTracking, OctaveCheckOnTheSpectrum)
{
    const int n = 1024;
    const double f0 = 0.05; // harmonics at bins 51.2 h
    PeakSpectrum spectrum (n);
    for (int h = 1; h <= 9; ++h)
        spectrum.addPeak (h * f0, 1.0f / float (h));
    const int fundamentalBin = int (std::lround (f0 * n));

    EXPECT_EQ (SignalAnalysis::fundverify (spectrum.mag.data(), n, float (f0)), fundamentalBin);
    EXPECT_EQ (SignalAnalysis::fundverify (spectrum.mag.data(), n, float (f0 / 2)), fundamentalBin); // octave too low
    EXPECT_EQ (SignalAnalysis::fundverify (spectrum.mag.data(), n, float (2 * f0)), fundamentalBin); // octave too high
    EXPECT_EQ (SignalAnalysis::fundverify (spectrum.mag.data(), n, float (f0 / 3)), fundamentalBin); // a twelfth too low
}

TEST (SignalAnalysisTracking, HarmonicsAndInharmonicity)
{
    const int n = 4096, count = 12;
    const double f0 = 0.01;
    for (double b : { 0.0, 2.0e-4 })
    {
        PeakSpectrum spectrum (n);
        for (int h = 1; h <= count; ++h)
            spectrum.addPeak (h * f0 * (1 + b * (h * h - 1)), 1.0f);
        std::vector<int> idx (static_cast<size_t> (count));
        const float estimate = SignalAnalysis::harmonics (idx.data(), count, spectrum.mag.data(), spectrum.fr.data(), n, float (f0));
        EXPECT_NEAR (estimate, b, 2e-6) << b;
        for (int h = 1; h <= count; ++h)
            EXPECT_EQ (idx[size_t (h - 1)], int (std::lround (h * f0 * (1 + b * (h * h - 1)) * n))) << b << " harmonic " << h;
    }

    // Harmonics beyond the spectrum point at its last bin.
    PeakSpectrum spectrum (256);
    std::vector<int> idx (8);
    SignalAnalysis::harmonics (idx.data(), 8, spectrum.mag.data(), spectrum.fr.data(), 256, 0.1f);
    EXPECT_EQ (idx[7], 127);
}

TEST (SignalAnalysisTracking, ZeroCrossings)
{
    const auto x = cosine (1000, 0.013, 1.0, 0.4);
    float s = 0.0f;
    EXPECT_NEAR (SignalAnalysis::zerocross (x.data(), s, 1000), 0.026f, 1e-5f);
    EXPECT_EQ (s, x.back());

    const Values constant (100, 0.3f);
    EXPECT_EQ (SignalAnalysis::zerocross (constant.data(), s, 100), 0.0f);
    // The sample carried from the previous block counts: one crossing alone gives no rate.
    float previous = -1.0f;
    EXPECT_EQ (SignalAnalysis::zerocross (constant.data(), previous, 100), 0.0f);
}

TEST (SignalAnalysisTracking, PartialTrackingAcrossFrames)
{
    const int n = 256, half = n / 2;
    Values st (static_cast<size_t> (n + 1), 0.0f);
    std::vector<int> idx (static_cast<size_t> (half)), links (static_cast<size_t> (half));
    int np = 0;

    // First frame: every peak starts a track, in ascending bin order.
    PeakSpectrum first (n);
    first.addPeak (0.1, 1.0f);
    first.addPeak (0.2, 0.5f);
    first.addPeak (0.05, 0.2f);
    SignalAnalysis::mqtracks (idx.data(), links.data(), np, first.fr.data(), first.mag.data(), st.data(), n);
    ASSERT_EQ (np, 3);
    EXPECT_EQ (std::vector<int> (idx.begin(), idx.begin() + 3), (std::vector<int> { 13, 26, 51 }));
    EXPECT_EQ (std::vector<int> (links.begin(), links.begin() + 3), (std::vector<int> { -1, -1, -1 }));
    EXPECT_FLOAT_EQ (st[1], 0.1f);

    // Second frame: two partials move a little, one ends, one is born between them.
    PeakSpectrum second (n);
    second.addPeak (0.052, 0.2f);
    second.addPeak (0.15, 0.3f);
    second.addPeak (0.201, 0.5f);
    SignalAnalysis::mqtracks (idx.data(), links.data(), np, second.fr.data(), second.mag.data(), st.data(), n);
    ASSERT_EQ (np, 3);
    EXPECT_EQ (std::vector<int> (idx.begin(), idx.begin() + 3), (std::vector<int> { 13, 38, 51 }));
    EXPECT_EQ (std::vector<int> (links.begin(), links.begin() + 3), (std::vector<int> { 0, -1, 2 }));
    EXPECT_FLOAT_EQ (st[2], 0.201f);
}

TEST (SignalAnalysisTracking, LastTrackComparesWithNoNextTrack)
{
    // A stale frequency left after the last track by an earlier, larger frame must not steal the
    // last track's peak.
    const int n = 256, half = n / 2;
    Values st (static_cast<size_t> (n + 1), 0.0f);
    std::vector<int> idx (static_cast<size_t> (half)), links (static_cast<size_t> (half));
    st[0] = 0.1f;
    st[1] = 0.2f;
    st[2] = 0.2006f; // left over
    int np = 2;
    PeakSpectrum frame (n);
    frame.addPeak (0.1, 1.0f);
    frame.addPeak (0.2004, 1.0f);
    SignalAnalysis::mqtracks (idx.data(), links.data(), np, frame.fr.data(), frame.mag.data(), st.data(), n);
    ASSERT_EQ (np, 2);
    EXPECT_EQ (links[0], 0);
    EXPECT_EQ (links[1], 1);
}

TEST (SignalAnalysisTracking, AdditiveResynthesis)
{
    const int n = 300;
    const float f = 0.021f, amplitude = 0.6f, phase = 0.9f;
    Values linear (static_cast<size_t> (n), 0.0f);
    const float end = SignalAnalysis::mqsyn (linear.data(), n, f, f, amplitude, amplitude, phase);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (linear[size_t (i)], amplitude * std::cos (phase + 2 * pi * f * i), 2e-6) << i;
    EXPECT_NEAR (end, std::remainder (phase + 2 * pi * f * n, 2 * pi), 1e-5);

    Values cubic (static_cast<size_t> (n), 0.0f);
    SignalAnalysis::mqsyn (cubic.data(), n, f, f, amplitude, amplitude, phase, end);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (cubic[size_t (i)], linear[size_t (i)], 1e-5f) << i;

    // A glide with a ramped amplitude: phase ph + i (2 pi f0 + D/2) + D i (i - 1)/2, D = 2 pi (f1 - f0)/n.
    const float f0 = 0.01f, f1 = 0.03f, a0 = 0.2f, a1 = 1.0f;
    Values glide (static_cast<size_t> (n), 0.5f);
    const float glideEnd = SignalAnalysis::mqsyn (glide.data(), n, f0, f1, a0, a1, 0.0f);
    const long double delta = 2 * pi * ((long double) f1 - f0) / n;
    for (int i = 0; i < n; ++i)
    {
        const long double theta = i * (2 * pi * f0 + delta / 2) + delta * i * (i - 1) / 2;
        const long double a = a0 + i * ((long double) a1 - a0) / n;
        EXPECT_NEAR (glide[size_t (i)], (double) (0.5L + a * std::cos (theta)), 1e-5) << i;
    }
    EXPECT_NEAR (glideEnd, std::remainder (pi * (f0 + f1) * n, 2 * pi), 1e-4);

    // The cubic phase meets the requested end phase and frequency: continuing with a steady
    // partial from there joins without a jump.
    const float target = 1.3f;
    Values joined (static_cast<size_t> (2 * n), 0.0f);
    SignalAnalysis::mqsyn (joined.data(), n, f0, f1, 1.0f, 1.0f, 0.0f, target);
    SignalAnalysis::mqsyn (joined.data() + n, n, f1, f1, 1.0f, 1.0f, target);
    for (int i = n - 3; i < n + 3; ++i)
    {
        const float step = joined[size_t (i + 1)] - joined[size_t (i)];
        EXPECT_LT (std::fabs (step), 2 * pi * f1 * 1.05) << i;
    }
    EXPECT_NEAR (joined[size_t (n)], std::cos (target), 1e-6);
}

TEST (SignalAnalysisTracking, AbsurdFrequenciesStayInsideTheArrays)
{
    const int n = 64, half = n / 2;
    PeakSpectrum spectrum (n);
    spectrum.addPeak (0.1, 1.0f);
    for (float f0 : { std::nanf (""), 1.0e30f, -3.0f })
    {
        const int bin = SignalAnalysis::fundverify (spectrum.mag.data(), n, f0);
        EXPECT_GE (bin, 0) << f0;
        EXPECT_LT (bin, half) << f0;
        std::vector<int> idx (4, -7);
        SignalAnalysis::harmonics (idx.data(), 4, spectrum.mag.data(), spectrum.fr.data(), n, f0);
        for (int b : idx)
        {
            EXPECT_GE (b, 0) << f0;
            EXPECT_LT (b, half) << f0;
        }
    }

    // Previous-track frequencies from a corrupted state: every track ends, the peak starts anew.
    Values st (static_cast<size_t> (n + 1), 0.0f);
    st[0] = std::nanf ("");
    st[1] = 1.0e30f;
    st[2] = -5.0f;
    int np = 3;
    std::vector<int> idx (static_cast<size_t> (half)), links (static_cast<size_t> (half));
    SignalAnalysis::mqtracks (idx.data(), links.data(), np, spectrum.fr.data(), spectrum.mag.data(), st.data(), n);
    ASSERT_EQ (np, 1);
    EXPECT_EQ (links[0], -1);

    // A sampling rate of 0 puts every mel band edge at a bin inside the spectrum.
    const Values bins (static_cast<size_t> (n + 1), 1.0f);
    Values mc (4);
    SignalAnalysis::spectomfcc (bins.data(), mc.data(), n, 6, 4, 0.0f, 4000.0f, 100.0f);
    for (float c : mc)
        EXPECT_FALSE (std::isnan (c));
}

} // namespace
} // namespace SignalAnalysisTrackingTest
