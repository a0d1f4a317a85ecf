/*
 * Checks linear prediction from end to end: a synthetic autoregressive signal gives an
 * autocorrelation, lpdurbin turns that into predictor and reflection coefficients, lpanalyze
 * filters the signal down to a residual, and the direct, lattice and line spectral synthesis
 * filters must each rebuild the signal from it. The conversion to line spectral frequencies and
 * the interpolating synthesis calls are tested separately. Filter state belongs to the caller: it
 * starts at zero and must be handed on unchanged from one block to the next, with p values for
 * most filters and 2p + 1 for the line spectral form.
 */
#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SignalAnalysis.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SignalAnalysisPredictionTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::SignalAnalysis;
using sigdsp::reference::randomValues;

namespace
{
using Values = std::vector<float>;
using Doubles = std::vector<double>;
constexpr double pi = 3.14159265358979323846;

/** An autoregressive signal x[i] = e[i] - sum_{j>=1} a[j] x[i-j] driven by uniform noise. */
Values autoregressive (const Doubles& a, int n, std::uint32_t seed)
{
    const auto e = randomValues<double> (size_t (n), seed);
    Values x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        double v = e[size_t (i)];
        // Samples before index 0 count as zero. The leading a[0] is taken to be 1 and is not read.
        // The feedback uses the stored floats, so the recursion holds for the very values that the
        // tests analyse later.
        for (size_t j = 1; j < a.size() && int (j) <= i; ++j)
            v -= a[j] * x[size_t (i) - j];
        x[size_t (i)] = float (v);
    }
    return x;
}

/** Biased autocorrelation r[0..p] by direct sums. */
Values autocorrelation (const Values& x, int p)
{
    Values r (static_cast<size_t> (p + 1));
    for (int k = 0; k <= p; ++k)
    {
        double total = 0;
        // The sums are not divided by the length. A common factor in r does not change the
        // predictor, but tolerances on r have to scale with r[0].
        for (size_t i = size_t (k); i < x.size(); ++i)
            total += double (x[i]) * x[i - size_t (k)];
        r[size_t (k)] = float (total);
    }
    return r;
}

/** A(z) from line spectral frequencies by the product forms of P and Q. */
Doubles predictorFromLsf (const Values& lsf)
{
    // The order must be even, so that P and Q get p/2 factors each and both reach degree p + 1.
    const size_t p = lsf.size();
    Doubles P { 1, 1 }, Q { 1, -1 };
    // Multiplies by 1 + c z^-1 + z^-2, a pair of zeros on the unit circle. For example, { 1, 1 }
    // with c = 0 becomes { 1, 1, 1, 1 }.
    auto multiply = [] (Doubles& poly, double c) {
        Doubles result (poly.size() + 2, 0.0);
        for (size_t i = 0; i < poly.size(); ++i)
        {
            result[i] += poly[i];
            result[i + 1] += c * poly[i];
            result[i + 2] += poly[i];
        }
        poly = result;
    };
    // The frequencies must ascend, since the zeros of P and Q alternate round the circle with the
    // lowest belonging to P. They are in cycles per sample, so 0.5 is half the sampling rate.
    for (size_t i = 0; i < p; ++i)
        multiply (i % 2 == 0 ? P : Q, -2 * std::cos (2 * pi * lsf[i]));
    Doubles a (p + 1);
    // P is symmetric and Q antisymmetric, so their coefficients at p + 1 are 1 and -1 and cancel
    // in the mean; leaving that index out loses nothing.
    for (size_t j = 0; j <= p; ++j)
        a[j] = (P[j] + Q[j]) / 2;
    return a;
}

/** Filters x block by block in the given sizes. */
template <typename Filter>
Values inBlocks (Values x, const std::vector<int>& sizes, Filter filter)
{
    // The size list is reused from its start until the signal ends, and the last block is cut to
    // fit. For 3000 samples and sizes 64, 1, 333, the final block has 149. Sizes must be positive
    // or the loop would not advance.
    int at = 0;
    for (size_t b = 0; at < int (x.size()); ++b)
    {
        const int size = std::min (sizes[b % sizes.size()], int (x.size()) - at);
        filter (x.data() + at, size);
        at += size;
    }
    return x;
}

const Doubles knownPredictor { 1.0, -1.6, 1.25, -0.5, 0.15, -0.02, 0.01 };
} // namespace

//==============================================================================
TEST (SignalAnalysisPrediction, LevinsonDurbinWorkedExamples)
{
    // By hand: k[0] = -0.5 / 1, which leaves an error of 1 - 0.25 = 0.75. The next step has 0.25 -
    // 0.5 * 0.5 = 0 left to predict, so k[1] is 0.
    const float r[3] = { 1.0f, 0.5f, 0.25f };
    double a[3], k[2];
    auto result = SignalAnalysis::lpdurbin (a, k, r, 2);
    EXPECT_EQ (Doubles (a, a + 3), (Doubles { 1, -0.5, 0 }));
    EXPECT_EQ (Doubles (k, k + 2), (Doubles { -0.5, 0 }));
    EXPECT_FLOAT_EQ (result.re, 0.5f);
    EXPECT_FLOAT_EQ (result.im, 0.75f);

    // Without energy there is no r[0] to divide by. The predictor becomes the identity and the
    // relative error is reported as 1.
    const float silent[3] = { 0.0f, 0.0f, 0.0f };
    result = SignalAnalysis::lpdurbin (a, k, silent, 2);
    EXPECT_EQ (Doubles (a, a + 3), (Doubles { 1, 0, 0 }));
    EXPECT_EQ (Doubles (k, k + 2), (Doubles { 0, 0 }));
    EXPECT_EQ (result.re, 0.0f);
    EXPECT_EQ (result.im, 1.0f);

    // Equal lags would give a first reflection coefficient of -1 and no error at all, which is the
    // limit of stability. The identity predictor is returned here as well, but re is 1 where
    // silence gives 0.
    const float unstable[3] = { 1.0f, 1.0f, 1.0f };
    result = SignalAnalysis::lpdurbin (a, k, unstable, 2);
    EXPECT_EQ (Doubles (a, a + 3), (Doubles { 1, 0, 0 }));
    EXPECT_EQ (result.re, 1.0f);
    EXPECT_EQ (result.im, 1.0f);
}

TEST (SignalAnalysisPrediction, LevinsonDurbinSolvesTheNormalEquations)
{
    const int p = 6;
    const auto x = autoregressive (knownPredictor, 20000, 3u);
    const auto r = autocorrelation (x, p);
    Doubles a (static_cast<size_t> (p + 1)), k (static_cast<size_t> (p));
    const auto result = SignalAnalysis::lpdurbin (a.data(), k.data(), r.data(), p);

    // sum_j a[j] r[|i - j|] = 0 for i = 1..p, and the error is sum_j a[j] r[j] / r[0].
    for (int i = 1; i <= p; ++i)
    {
        long double residual = 0;
        for (int j = 0; j <= p; ++j)
            residual += a[size_t (j)] * (long double) r[size_t (std::abs (i - j))];
        // The bound scales with r[0], because the correlations are undivided sums that grow with
        // the record length.
        EXPECT_NEAR ((double) residual, 0.0, 1e-9 * r[0]) << i;
    }
    long double error = 0;
    for (int j = 0; j <= p; ++j)
        error += a[size_t (j)] * (long double) r[size_t (j)];
    EXPECT_NEAR (result.im, (double) (error / r[0]), 1e-6);
    EXPECT_LT (result.re, 1.0f);
    // The process's own coefficients come back from a long enough record.
    for (int j = 1; j <= p; ++j)
        EXPECT_NEAR (a[size_t (j)], knownPredictor[size_t (j)], 0.05) << j;
}

TEST (SignalAnalysisPrediction, AnalysisThenSynthesisRestoresTheSignal)
{
    const int p = 6, n = 3000;
    const auto x = autoregressive (knownPredictor, n, 8u);
    const auto r = autocorrelation (x, p);
    Doubles a (static_cast<size_t> (p + 1)), k (static_cast<size_t> (p));
    SignalAnalysis::lpdurbin (a.data(), k.data(), r.data(), p);

    // One state serves all blocks. The block of one sample is shorter than the order of 6, so the
    // filter has to keep samples from more than one earlier block.
    Values firState (static_cast<size_t> (p), 0.0f);
    const auto residual = inBlocks (x, { 64, 1, 333 }, [&] (float* d, int size) {
        SignalAnalysis::lpanalyze (d, firState.data(), a.data(), size, p);
    });
    // The residual is the whitened drive: much less energy than the signal.
    EXPECT_LT (BlockOps::energy (residual.data(), n), 0.5f * BlockOps::energy (x.data(), n));

    // The assertion returns from this lambda and not from the test, so the other synthesis forms
    // are still tried after one fails.
    auto expectRestored = [&x] (const Values& restored, const char* form) {
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (restored[i], x[i], 2e-4f * (1.0f + std::fabs (x[i]))) << form << " sample " << i;
    };

    // The synthesis block sizes differ from those of the analysis on purpose of the check: the
    // result may depend on the carried state but not on where blocks are cut.
    Doubles iirState (static_cast<size_t> (p), 0.0);
    expectRestored (inBlocks (residual, { 100, 7 }, [&] (float* d, int size) {
                        SignalAnalysis::lpdsynth (d, iirState.data(), a.data(), size, p);
                    }),
                    "direct");

    // The lattice runs on the reflection coefficients from the same lpdurbin call, which describe
    // the same filter as the predictor.
    Doubles latticeState (static_cast<size_t> (p), 0.0);
    expectRestored (inBlocks (residual, { 1, 250 }, [&] (float* d, int size) {
                        SignalAnalysis::lplsynth (d, latticeState.data(), k.data(), size, p);
                    }),
                    "lattice");

    Values lsf (static_cast<size_t> (p));
    // Fatal on failure, because the frequencies are the input of the synthesis that follows.
    ASSERT_TRUE (SignalAnalysis::lpctolsf (lsf.data(), a.data(), p, 4096));
    Doubles lineState (static_cast<size_t> (2 * p + 1), 0.0);
    expectRestored (inBlocks (residual, { 77, 3 }, [&] (float* d, int size) {
                        SignalAnalysis::lpssynth (d, lsf.data(), lineState.data(), size, p);
                    }),
                    "line spectral");
}

TEST (SignalAnalysisPrediction, LineSpectralFrequencies)
{
    // Flat spectrum: P and Q are 1 +- z^-(p+1), their zeros equally spaced.
    for (int p : { 2, 4, 10 })
    {
        Doubles flat (static_cast<size_t> (p + 1), 0.0);
        flat[0] = 1.0;
        Values lsf (static_cast<size_t> (p));
        ASSERT_TRUE (SignalAnalysis::lpctolsf (lsf.data(), flat.data(), p, 512)) << p;
        // For p = 2 the expected frequencies are 1/6 and 2/6 cycles per sample.
        for (int i = 0; i < p; ++i)
            EXPECT_NEAR (lsf[size_t (i)], (i + 1) / (2.0 * (p + 1)), 2e-5) << p << " lsf " << i;
    }

    // Frequencies of a known A(z) come back, and they rebuild A.
    const Values chosen { 0.04f, 0.07f, 0.15f, 0.22f, 0.31f, 0.35f, 0.41f, 0.47f };
    // Eight ascending frequencies, since predictorFromLsf needs an even order and alternates
    // between P and Q.
    const auto a = predictorFromLsf (chosen);
    Values lsf (chosen.size());
    ASSERT_TRUE (SignalAnalysis::lpctolsf (lsf.data(), a.data(), 8, 2048));
    for (size_t i = 0; i < chosen.size(); ++i)
        EXPECT_NEAR (lsf[i], chosen[i], 2e-5) << i;
    const auto rebuilt = predictorFromLsf (lsf);
    for (size_t j = 0; j < a.size(); ++j)
        EXPECT_NEAR (rebuilt[j], a[j], 2e-3) << j;
}

TEST (SignalAnalysisPrediction, LineSpectralFrequencyBelowTheFirstGridPointIsFound)
{
    // On a grid of 32 points over [0, pi) the first point above 0 is 1/64 of the sampling rate; a
    // frequency below it lies between grid points 0 and 1, where the sine series has its fixed zero
    // at point 0 and the cosine series the mirror image of the zero just beyond point 0.
    const Values chosen { 0.01f, 0.2f };
    const auto a = predictorFromLsf (chosen);
    Values lsf (2, -1.0f);
    EXPECT_TRUE (SignalAnalysis::lpctolsf (lsf.data(), a.data(), 2, 32));
    // The tolerance is wider than the 2e-5 used above because the grid has 32 points here and not
    // 2048.
    EXPECT_NEAR (lsf[0], 0.01f, 1e-3f);
    EXPECT_NEAR (lsf[1], 0.2f, 2e-3f);

    // The mirror case at the top: a last frequency above the last grid point below 1/2.
    const Values high { 0.3f, 0.495f };
    // The last grid point below 1/2 is 31/64, about 0.484, so 0.495 lies beyond it.
    const auto b = predictorFromLsf (high);
    EXPECT_TRUE (SignalAnalysis::lpctolsf (lsf.data(), b.data(), 2, 32));
    EXPECT_NEAR (lsf[0], 0.3f, 2e-3f);
    EXPECT_NEAR (lsf[1], 0.495f, 1e-3f);

    // Frequencies that the grid cannot separate are reported as a failure.
    const auto crowded = predictorFromLsf ({ 0.1f, 0.101f, 0.3f, 0.301f });
    // Grid points are 1/64, about 0.016, apart, while each close pair here differs by 0.001.
    Values four (4);
    EXPECT_FALSE (SignalAnalysis::lpctolsf (four.data(), crowded.data(), 4, 32));
}

TEST (SignalAnalysisPrediction, InterpolatedLatticeSynthesis)
{
    const int p = 4, n = 40;
    const Doubles k0 { -0.6, 0.3, -0.1, 0.05 }, k1 { -0.2, 0.5, 0.2, -0.1 };
    const auto x = randomValues<float> (size_t (n), 12u);

    // Constant coefficients: the same as the plain form.
    Doubles s1 (static_cast<size_t> (p), 0.0), s2 (static_cast<size_t> (p), 0.0);
    Values plain = x, interpolated = x;
    SignalAnalysis::lplsynth (plain.data(), s1.data(), k0.data(), n, p);
    // With equal end points the interpolated coefficients must not drift at all, as the outputs
    // are compared for exact equality.
    SignalAnalysis::lplsynth (interpolated.data(), s2.data(), k0.data(), k0.data(), n, p);
    EXPECT_EQ (plain, interpolated);

    // Moving coefficients: sample i uses k0 + i (k1 - k0)/(n - 1).
    Doubles s3 (static_cast<size_t> (p), 0.0), s4 (static_cast<size_t> (p), 0.0);
    Values moving = x, stepwise = x;
    SignalAnalysis::lplsynth (moving.data(), s3.data(), k0.data(), k1.data(), n, p);
    // The reference calls the plain form one sample at a time with the coefficients for that
    // sample, carrying s4 along. Sample 0 uses k0 and sample 39 uses k1 in full.
    for (int i = 0; i < n; ++i)
    {
        Doubles k (static_cast<size_t> (p));
        for (int j = 0; j < p; ++j)
            k[size_t (j)] = k0[size_t (j)] + i * (k1[size_t (j)] - k0[size_t (j)]) / (n - 1);
        SignalAnalysis::lplsynth (stepwise.data() + i, s4.data(), k.data(), 1, p);
    }
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (moving[size_t (i)], stepwise[size_t (i)], 1e-6f) << i;

    // One sample uses the midpoint.
    Doubles s5 (static_cast<size_t> (p), 0.0), s6 (static_cast<size_t> (p), 0.0), middle (static_cast<size_t> (p));
    // With n = 1 the step (k1 - k0)/(n - 1) would divide by zero, hence the separate rule. The
    // first coefficient becomes (-0.6 - 0.2)/2 = -0.4.
    for (int j = 0; j < p; ++j)
        middle[size_t (j)] = (k0[size_t (j)] + k1[size_t (j)]) / 2;
    float one = 1.0f, reference = 1.0f;
    SignalAnalysis::lplsynth (&one, s5.data(), k0.data(), k1.data(), 1, p);
    SignalAnalysis::lplsynth (&reference, s6.data(), middle.data(), 1, p);
    EXPECT_EQ (one, reference);
}

TEST (SignalAnalysisPrediction, InterpolatedLineSpectralSynthesis)
{
    const int p = 4, n = 64;
    const Values lsf0 { 0.05f, 0.1f, 0.2f, 0.3f }, lsf1 { 0.08f, 0.15f, 0.22f, 0.4f };
    const auto x = randomValues<float> (size_t (n), 13u);

    Doubles s1 (static_cast<size_t> (2 * p + 1), 0.0), s2 (static_cast<size_t> (2 * p + 1), 0.0);
    Values plain = x, interpolated = x;
    SignalAnalysis::lpssynth (plain.data(), lsf0.data(), s1.data(), n, p);
    SignalAnalysis::lpssynth (interpolated.data(), lsf0.data(), lsf0.data(), s2.data(), n, p);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (plain[size_t (i)], interpolated[size_t (i)], 1e-5f) << i;

    Doubles s3 (static_cast<size_t> (2 * p + 1), 0.0), s4 (static_cast<size_t> (2 * p + 1), 0.0);
    Values moving = x, stepwise = x;
    SignalAnalysis::lpssynth (moving.data(), lsf0.data(), lsf1.data(), s3.data(), n, p);
    // The frequencies themselves are interpolated. Both end sets ascend, so every set between them
    // does too and remains a valid input.
    for (int i = 0; i < n; ++i)
    {
        Values lsf (static_cast<size_t> (p));
        for (int j = 0; j < p; ++j)
            lsf[size_t (j)] = float (lsf0[size_t (j)] + double (i) * (lsf1[size_t (j)] - lsf0[size_t (j)]) / (n - 1));
        SignalAnalysis::lpssynth (stepwise.data() + i, lsf.data(), s4.data(), 1, p);
    }
    // The bound is looser than for fixed frequencies because the reference rounds each
    // interpolated set to float before filtering.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (moving[size_t (i)], stepwise[size_t (i)], 1e-4f * (1.0f + std::fabs (stepwise[size_t (i)]))) << i;

    // A one-sample block followed by a longer one continues the filter exactly.
    Doubles s5 (static_cast<size_t> (2 * p + 1), 0.0), s6 (static_cast<size_t> (2 * p + 1), 0.0);
    Values whole = x, split = x;
    SignalAnalysis::lpssynth (whole.data(), lsf1.data(), s5.data(), n, p);
    // Both calls share s6, so sample 0 and the 63 after it must join up as in the single call with
    // s5. Equal end points make the one-sample rule give lsf1 itself.
    SignalAnalysis::lpssynth (split.data(), lsf1.data(), lsf1.data(), s6.data(), 1, p);
    SignalAnalysis::lpssynth (split.data() + 1, lsf1.data(), lsf1.data(), s6.data(), n - 1, p);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (whole[size_t (i)], split[size_t (i)], 1e-5f) << i;
}

} // namespace
} // namespace SignalAnalysisPredictionTest
