/*
 * Checks the spectral half of SignalAnalysis against results that can be worked out separately:
 * pure tones, single clicks, sparse sums of atoms, direct cepstral sums and flat or one-bin
 * spectra. The spec tests first build a PreparedWindow, since spec needs the arrays that prespec
 * fills for the same size. Several routines overwrite their input, so a signal needed again is
 * copied or generated afresh. The flux and transient detectors compare a block with state the
 * caller keeps, which makes the order of their calls part of the expected result.
 */
#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SignalAnalysis.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace SignalAnalysisSpectralTest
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

/** A Hann window prepared for spec at FFT size n. */
struct PreparedWindow
{
    // The arrays have size + 1 entries although the transform takes size samples. In the body,
    // hann has to run first because prespec works from the window it fills.
    explicit PreparedWindow (int size) : n (size), w (size_t (size) + 1), dw (size_t (size) + 1), tw (size_t (size) + 1), tab (4)
    {
        BlockOps::hann (w.data(), size + 1);
        SignalAnalysis::prespec (w.data(), dw.data(), tw.data(), tab.data(), size);
    }

    int n;
    Values w, dw, tw, tab;
};

Values cosine (int n, double cyclesPerSample, double amplitude, double phase)
{
    // The frequency is in cycles per sample and the phase in radians.
    Values x (static_cast<size_t> (n));
    for (int j = 0; j < n; ++j)
        x[size_t (j)] = float (amplitude * std::cos (2 * pi * cyclesPerSample * j + phase));
    return x;
}
} // namespace

//==============================================================================
TEST (SignalAnalysisSpectral, ReassignedSpectrumOfAnOffCentreSinusoid)
{
    for (int n : { 64, 1024, 4096 })
    {
        const PreparedWindow window (n);
        // In bins; at 64 points the tone's negative-frequency image still leaks into the peak.
        const double binTolerance = n < 256 ? 3e-3 : 1e-4;
        // A window of unit sum: the amplitude correction is 1 at the bin centre.
        EXPECT_NEAR (BlockOps::sum (window.w.data(), n), 1.0f, 1e-6f);

        // The offsets stay within half a bin, so the strongest bin is k0 each time. At 64 points,
        // 0.45 puts the tone at bin 8.45 and -0.37 at 7.63, and both round to 8.
        for (double offset : { 0.0, 0.2, -0.37, 0.45 })
        {
            const int k0 = n / 8;
            const double frequency = (k0 + offset) / n;
            Values d = cosine (n, frequency, 0.7, 0.3);
            // The frequency output has n values, two per bin: the first half is checked for the
            // reassigned frequency and the second half for the bin's own.
            Values f (static_cast<size_t> (n)), a (static_cast<size_t> (n / 2)), t (static_cast<size_t> (n)), tmp (static_cast<size_t> (n));
            SignalAnalysis::spec (d.data(), f.data(), a.data(), t.data(), n, window.w.data(), window.dw.data(),
                                  window.tw.data(), tmp.data(), window.tab.data());

            const int peak = int (std::lround (k0 + offset));
            EXPECT_NEAR (f[size_t (peak)], frequency, binTolerance / n) << n << " offset " << offset;
            EXPECT_NEAR (f[size_t (peak + 1)], frequency, 4 * binTolerance / n) << n << " offset " << offset; // same component
            EXPECT_NEAR (f[size_t (n / 2 + peak)], double (peak) / n, 1e-7);
            EXPECT_NEAR (a[size_t (peak)], 0.7f, 1e-3f) << n << " offset " << offset;
            // The window spreads the tone over neighbouring bins, yet an amplitude is reported at
            // the peak alone, so one component is not counted twice.
            EXPECT_EQ (a[size_t (peak + 1)], 0.0f);
            EXPECT_EQ (a[size_t (peak - 1)], 0.0f);
            EXPECT_NEAR (t[size_t (peak)], 0.0f, 1e-4f); // a steady tone sits at the window centre

            // Without reassignment the offset comes from the log-power parabola: coarser.
            Values plain = cosine (n, frequency, 0.7, 0.3);
            // A fresh signal is needed since the first call overwrote its input. The outputs
            // passed as null are skipped, and no scratch array is needed without them.
            SignalAnalysis::spec (plain.data(), nullptr, a.data(), nullptr, n, window.w.data(), window.dw.data(),
                                  window.tw.data(), nullptr, window.tab.data());
            // The allowed error is 1 % of the amplitude here, where the reassigned call has to be
            // within 0.001.
            EXPECT_NEAR (a[size_t (peak)], 0.7f, 0.7f * 0.01f) << n << " offset " << offset;
        }
    }
}

TEST (SignalAnalysisSpectral, ReassignedTimeOfAClick)
{
    const int n = 256;
    const PreparedWindow window (n);
    for (int position : { 100, 128, 170 })
    {
        // A click has its energy at one instant, so each bin must point to the same time. Position
        // 100 gives (100 - 128)/256, about -0.109, and the centre at 128 gives 0.
        Values d (static_cast<size_t> (n), 0.0f);
        d[size_t (position)] = 1.0f;
        Values t (static_cast<size_t> (n)), tmp (static_cast<size_t> (n));
        SignalAnalysis::spec (d.data(), nullptr, nullptr, t.data(), n, window.w.data(), window.dw.data(),
                              window.tw.data(), tmp.data(), window.tab.data());
        // Time relative to the window centre, in window lengths, the same in every bin.
        for (int k : { 1, 17, 64, 120 })
            EXPECT_NEAR (t[size_t (k)], (position - n / 2) / double (n), 1e-5) << position << " bin " << k;
    }
}

TEST (SignalAnalysisSpectral, SpectrumWithoutOptionalOutputsIsTheWindowedTransform)
{
    const int n = 128;
    const PreparedWindow window (n);
    const auto x = randomValues<float> (size_t (n), 9u);
    Values d = x, expected = x;
    SignalAnalysis::spec (d.data(), nullptr, nullptr, nullptr, n, window.w.data(), window.dw.data(),
                          window.tw.data(), nullptr, window.tab.data());
    BlockOps::mul (expected.data(), window.w.data(), n);
    BlockOps::realfft (expected.data(), n);
    // spec leaves slot 1 at zero, so the value realfft put there is cleared before the exact
    // comparison.
    expected[1] = 0.0f;
    EXPECT_EQ (d, expected);
}

TEST (SignalAnalysisSpectral, MatchingPursuitPicksTheAtomsOfASparseSignal)
{
    // Four orthonormal atoms (unit impulses at 0..3 and a normalised step pattern).
    const int len = 8, nd = 5;
    // Atoms are stored one after another, so atom j starts at j * len.
    Values dictionary (static_cast<size_t> (nd * len), 0.0f);
    for (int j = 0; j < 4; ++j)
        dictionary[size_t (j * len + j)] = 1.0f;
    // Four entries of 0.5 have squares that add up to 1, giving this atom unit length like the
    // impulses. It overlaps none of them, so each projection returns the weight that was mixed in.
    for (int i = 4; i < 8; ++i)
        dictionary[size_t (4 * len + i)] = 0.5f;
    Values x (static_cast<size_t> (len), 0.0f);
    BlockOps::mac (x.data(), dictionary.data() + 4 * len, -3.0f, len);
    BlockOps::mac (x.data(), dictionary.data() + 1 * len, 2.0f, len);

    float c[3];
    int idx[3];
    // Atoms are picked by the magnitude of their projection, so -3 comes before 2 and keeps its
    // sign. The signal is replaced by what remains after each pick, which ends as zero here.
    SignalAnalysis::matchingpursuit (c, idx, 3, dictionary.data(), nd, x.data(), len);
    EXPECT_EQ (idx[0], 4);
    EXPECT_FLOAT_EQ (c[0], -3.0f);
    EXPECT_EQ (idx[1], 1);
    EXPECT_FLOAT_EQ (c[1], 2.0f);
    EXPECT_EQ (c[2], 0.0f); // nothing left: the first of the equal zero projections
    EXPECT_EQ (idx[2], 0);
    for (float r : x)
        EXPECT_EQ (r, 0.0f);
}

TEST (SignalAnalysisSpectral, CepstrumRoundTrip)
{
    const int n = 256;
    // There are n + 1 magnitudes, for bins 0 to n of a transform of length 2n.
    Values magnitude (static_cast<size_t> (n + 1));
    // The values never fall below 0.2, so the logarithm stays finite and clear of the floor tested
    // further down.
    for (int k = 0; k <= n; ++k)
        magnitude[size_t (k)] = float (1.0 + 0.8 * std::cos (0.05 * k) + 0.3 * std::sin (0.31 * k) * std::sin (0.31 * k));
    Values d = magnitude;
    SignalAnalysis::magspectorceps (d.data(), n);

    // The cepstrum of the even log magnitude: c[q] = (1/2n) sum_k w_k ln|X_k| cos(pi k q / n).
    for (int q : { 0, 1, 7, 100 })
    {
        // Bins 0 and n occur once in the even spectrum of 2n points and the others twice, hence
        // the weights 1 and 2.
        long double expected = 0;
        for (int k = 0; k <= n; ++k)
            expected += (k == 0 || k == n ? 1.0L : 2.0L) * std::log ((long double) magnitude[size_t (k)])
                        * std::cos (pi * k * q / n);
        expected /= 2 * n;
        EXPECT_NEAR (d[size_t (q)], (double) expected, 2e-6) << q;
    }

    // Works in place on the cepstrum left by the forward call, so d holds magnitudes again
    // afterwards.
    SignalAnalysis::rcepstomagspec (d.data(), n);
    for (int k = 0; k <= n; ++k)
        EXPECT_NEAR (d[size_t (k)], magnitude[size_t (k)], 2e-6 * magnitude[size_t (k)]) << k;

    // Values far below the maximum come back at the -200 dB floor.
    Values withHole = magnitude;
    // A zero has no finite logarithm. It is treated as -200 dB, a factor of 1e-10, relative to the
    // largest magnitude.
    withHole[10] = 0.0f;
    SignalAnalysis::magspectorceps (withHole.data(), n);
    SignalAnalysis::rcepstomagspec (withHole.data(), n);
    const float largest = *std::max_element (magnitude.begin(), magnitude.end());
    EXPECT_NEAR (withHole[10], 1e-10f * largest, 1e-15f);
}

TEST (SignalAnalysisSpectral, MelCepstrum)
{
    const int n = 256, nb = 12, nc = 8;
    const float fs = 16000.0f;
    Values spectrum (static_cast<size_t> (n + 1));
    // The magnitudes repeat 1 to 7, so they are positive for the logarithm and uneven enough for a
    // misplaced band edge to change the sums.
    for (int k = 0; k <= n; ++k)
        spectrum[size_t (k)] = 1.0f + float (k % 7);
    Values mc (static_cast<size_t> (nc));
    SignalAnalysis::spectomfcc (spectrum.data(), mc.data(), n, nb, nc, fs, 7000.0f, 100.0f);

    // The same bands built directly: edges from the mel scale, triangular weights.
    std::vector<int> edges;
    const double low = std::log (1 + 100.0 / 700), high = std::log (1 + 7000.0 / 700);
    // Twelve bands need 14 edges, because each band runs from the centre of the one before to the
    // centre of the one after. 100 Hz gives 3.2 + 0.5, cut to bin 3, and 7000 Hz gives 224.5, cut
    // to bin 224.
    for (int k = 0; k < nb + 2; ++k)
        edges.push_back (std::min (n, int ((std::exp (low + k * (high - low) / (nb + 1)) - 1) * 1400.0 * n / fs + 0.5)));
    std::vector<double> logEnergy;
    for (int j = 1; j <= nb; ++j)
    {
        const int u = edges[size_t (j - 1)], c = edges[size_t (j)], v = edges[size_t (j + 1)];
        double e = 0;
        // The weights rise to 1 at the centre and never reach 0 at the edges. With u = 3 and c = 5
        // they are 1/3, 2/3 and 1.
        for (int k = u; k <= c; ++k)
            e += spectrum[size_t (k)] * double (k - u + 1) / (c - u + 1);
        for (int k = c + 1; k <= v; ++k)
            e += spectrum[size_t (k)] * (1 - double (k - c) / (v - c + 1));
        logEnergy.push_back (std::log (e));
    }
    for (int i = 0; i < nc; ++i)
    {
        double expected = 0;
        for (int j = 0; j < nb; ++j)
            expected += logEnergy[size_t (j)] * std::cos (pi * i * (j + 0.5) / nb);
        EXPECT_NEAR (mc[size_t (i)], expected, 1e-4) << i;
    }

    // One band: the odd coefficients vanish.
    Values single (static_cast<size_t> (nc));
    SignalAnalysis::spectomfcc (spectrum.data(), single.data(), n, 1, nc, fs, 7000.0f, 100.0f);
    // With one band the cosine factor is cos(pi i / 2): 1, 0, -1, 0 and so on. That removes the
    // odd coefficients and makes the third the negative of the first.
    for (int i = 1; i < nc; i += 2)
        EXPECT_NEAR (single[size_t (i)], 0.0f, 1e-5f) << i;
    EXPECT_NEAR (single[2], -single[0], 1e-5f);
}

TEST (SignalAnalysisSpectral, Descriptors)
{
    const int n = 64;
    const Values flat (static_cast<size_t> (n), 2.0f), zeros (static_cast<size_t> (n), 0.0f);
    EXPECT_NEAR (SignalAnalysis::spectralflatness (flat.data(), n, 0.05f, 0.4f), 1.0f, 1e-6f);
    // Silence counts as perfectly flat, so no division by a zero mean shows in the result.
    EXPECT_EQ (SignalAnalysis::spectralflatness (zeros.data(), n, 0.05f, 0.4f), 1.0f);
    Values peaked = flat;
    peaked[20] = 200.0f;
    // The frequency limits are given in reverse here and must still select the band that holds the
    // peak, bin 20 at 20/128, about 0.156.
    EXPECT_LT (SignalAnalysis::spectralflatness (peaked.data(), n, 0.4f, 0.05f), 0.5f);

    Values single (static_cast<size_t> (n), 0.0f);
    // All energy sits in bin 12, so both corner measures meet at 12/128 whatever the fraction.
    single[12] = 3.0f;
    EXPECT_FLOAT_EQ (SignalAnalysis::ufc (single.data(), n, 0.5f), 12.0f / (2 * n));
    EXPECT_FLOAT_EQ (SignalAnalysis::lfc (single.data(), n, 0.5f), 12.0f / (2 * n));
    // With no energy to divide, the two corners go to opposite ends of the range, 0 and 0.5.
    EXPECT_EQ (SignalAnalysis::ufc (zeros.data(), n, 0.5f), 0.0f);
    EXPECT_EQ (SignalAnalysis::lfc (zeros.data(), n, 0.5f), 0.5f);
    // Flat bins 1..n-1: the 25 % point lies a quarter of the way through them.
    EXPECT_NEAR (SignalAnalysis::ufc (flat.data(), n, 0.25f), (0.5 + 0.25 * (n - 1)) / (2 * n), 1e-6);
    // Counted from the top: (64 - 0.5 - 15.75)/128, about 0.373, the mirror image of the 0.127
    // found from the bottom.
    EXPECT_NEAR (SignalAnalysis::lfc (flat.data(), n, 0.25f), (n - 0.5 - 0.25 * (n - 1)) / (2 * n), 1e-6);

    Values state (static_cast<size_t> (n), 0.0f);
    EXPECT_EQ (SignalAnalysis::spectralflux (flat.data(), state.data(), n), 0.0f); // first call
    EXPECT_NEAR (SignalAnalysis::spectralflux (flat.data(), state.data(), n), 0.0f, 1e-3f);
    Values low (static_cast<size_t> (n), 0.0f), high (static_cast<size_t> (n), 0.0f);
    std::fill (low.begin() + 1, low.begin() + 20, 1.0f);
    std::fill (high.begin() + 30, high.end(), 1.0f);
    // The result is ignored; the call makes the low spectrum the one that the next call compares
    // with. The two share no bins, which gives the full flux of 1.
    SignalAnalysis::spectralflux (low.data(), state.data(), n);
    EXPECT_NEAR (SignalAnalysis::spectralflux (high.data(), state.data(), n), 1.0f, 1e-6f);
}

TEST (SignalAnalysisSpectral, TransientDetectors)
{
    // A step after silence: the fast envelope leaps above the slow reference, then the hold keeps
    // the reference up with the envelope.
    const int n = 64, stepAt = 20;
    const float hold = 10.0f;
    Values x (static_cast<size_t> (n), 0.0f), y (static_cast<size_t> (n));
    std::fill (x.begin() + stepAt, x.end(), 1.0f);
    // The state starts at zero to match the silence before the step.
    float state[3] = { 0, 0, 0 };
    SignalAnalysis::transamp (x.data(), y.data(), state, n, 1.0f, 1000.0f, hold, 1e-3f);
    for (int i = 0; i < stepAt; ++i)
        EXPECT_EQ (y[size_t (i)], 0.0f) << i;
    EXPECT_GT (y[size_t (stepAt)], 1.0f);
    // The output must stay at zero for the ten samples of the hold, 21 to 30; later samples are
    // not checked.
    for (int i = stepAt + 1; i <= stepAt + int (hold); ++i)
        EXPECT_EQ (y[size_t (i)], 0.0f) << i;

    // A spectrum that stops changing stops showing transients.
    const int bins = 32;
    Values st (static_cast<size_t> (bins), 0.0f);
    Values spectrum (static_cast<size_t> (bins), 1.0f);
    const float onset = SignalAnalysis::transspec (spectrum.data(), st.data(), bins);
    EXPECT_GT (onset, 1.5f); // about log2 of 1/0.25
    // Repeating the same spectrum lets the state catch up with it, until the final call must
    // return exactly 0.
    for (int block = 0; block < 20; ++block)
        SignalAnalysis::transspec (spectrum.data(), st.data(), bins);
    EXPECT_EQ (SignalAnalysis::transspec (spectrum.data(), st.data(), bins), 0.0f);
}

} // namespace
} // namespace SignalAnalysisSpectralTest
