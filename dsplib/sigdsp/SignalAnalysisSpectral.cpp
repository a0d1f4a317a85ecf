/*
 * Turns blocks of samples or spectra into frequency-domain features, mostly in buffers that the
 * caller supplies and sizes. prespec has to run before spec: it normalises the window and derives
 * the two companion windows and the lobe table from which spec reads frequency, time and amplitude
 * per bin. The cepstral and MFCC functions go through a floored logarithm, while the descriptors
 * reduce a spectrum to one number. spectralflux, transamp and transspec carry state from call to
 * call in st, so each signal needs an st array of its own.
 */
#include "dsplib/sigdsp/SignalAnalysis.h"

#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// Frequency-domain analysis: the reassigned spectrum with sinusoid amplitudes, matching pursuit,
// cepstra, MFCCs, spectral descriptors and the two transient detectors.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr float twoPiF = 6.2831855f;
constexpr float piF = 3.14159265f;
constexpr float smallestNormal = 1.17549435e-38f;

/** Size of the FFT that samples the window's main lobe, and its layout. */
constexpr int lobeFftSize = 1024;
constexpr int lobeTaps = 17;          // the window decimated to 16 intervals
constexpr int lobeStart = 504;        // centred on 512
constexpr int lobeBinsPerFftBin = 64; // 16 / 1024 of a decimated sample per bin = 1/64 FFT bin
constexpr int correctionDegree = 8;

/** |X[k]|^2 of the complex bin k of an interleaved spectrum. */
inline float power (const float* d, int k) noexcept
{
    return d[2 * k] * d[2 * k] + d[2 * k + 1] * d[2 * k + 1];
}

/** Bin index of the frequency f (cycles per sample) in a spectrum of n bins at k/(2n), kept in
    1..n-1. */
int descriptorBin (float f, int n)
{
    // Rounds to the nearest bin: with n = 512, f = 0.1 gives 102.4 + 0.5 and so bin 102. fmin
    // drops a NaN, which therefore lands on the last bin, and the lower limit of 1 keeps DC out.
    const float position = std::fmin (f * 2.0f * float (n) + 0.5f, float (n - 1));
    return std::max (int (position), 1);
}
} // namespace

//==============================================================================
void SignalAnalysis::prespec (float* w, float* dw, float* tw, float* tab, int n)
{
    if (! holds (contract::isPowerOfTwoIn (n, 16)))
        return;

    // With the n points that spec uses summing to 1, a sinusoid of amplitude A centred on a bin
    // has magnitude A/2, which spec's factor of 2 undoes. Both companion windows are built from w
    // after this step, so the scale cancels in spec's ratios.
    BlockOps::mul (w, 1.0f / BlockOps::sum (w, n), n + 1);

    // Derivative over the window's own time axis, scaled so that spec's ratio reads in cycles
    // per sample.
    std::memcpy (dw, w, sizeof (float) * size_t (n + 1));
    BlockOps::diff (dw, n + 1);
    BlockOps::mul (dw, -1.0f / (twoPiF * float (n)), n);

    // The ramp is i/n - 0.5, zero at i = n/2, so spec's times are fractions of the frame measured
    // from its centre.
    BlockOps::linear (tw, n + 1, -0.5f, 0.5f);
    BlockOps::mul (tw, w, n);

    // The main lobe |W| at offsets of k/64 bin, from a long transform of the decimated window.
    std::vector<float> lobe (static_cast<size_t> (lobeFftSize), 0.0f);
    // Sixteen steps span the window exactly and the last tap reads w[n], so w must hold n + 1
    // points.
    const int step = n / 16;
    for (int k = 0; k < lobeTaps; ++k)
        lobe[size_t (lobeStart + k)] = w[k * step];
    BlockOps::realfft (lobe.data(), lobeFftSize);
    lobe[1] = 0.0f;
    BlockOps::cpxmag (lobe.data(), lobe.data(), lobeBinsPerFftBin + 1);

    // W(0)/|W(x)| over x in [-1, 1] bin, approximated by an even polynomial in x.
    std::vector<float> correction (2 * lobeBinsPerFftBin + 1);
    // Mirroring makes the data even in x; the odd coefficients then vanish up to rounding, and the
    // table can leave them out.
    for (int k = 0; k <= lobeBinsPerFftBin; ++k)
        correction[size_t (lobeBinsPerFftBin + k)] = correction[size_t (lobeBinsPerFftBin - k)] = lobe[0] / lobe[size_t (k)];
    double series[correctionDegree + 1];
    SpecialMath::chebyapprox (series, correctionDegree, correction.data(), int (correction.size()));
    SpecialMath::chebytops (series, correctionDegree);
    // Coefficients of x^2, x^4, x^6 and x^8. Dividing by the constant term makes the correction
    // exactly 1 at offset 0.
    for (int i = 0; i < 4; ++i)
        tab[i] = float (series[2 * i + 2] / series[0]);
}

void SignalAnalysis::spec (float* d, float* f, float* a, float* t, int n, const float* w, const float* dw,
                           const float* tw, float* tmp, const float* tab)
{
    if (! holds (contract::isPowerOfTwoIn (n, 4)))
        return;
    const int bins = n / 2;

    // f and t start from the raw samples, so they are copied before d is windowed and transformed
    // in place. Both need room for n floats, although their results fill only n/2.
    if (f != nullptr)
        std::memcpy (f, d, sizeof (float) * size_t (n));
    if (t != nullptr)
        std::memcpy (t, d, sizeof (float) * size_t (n));

    BlockOps::mul (d, w, n);
    BlockOps::realfft (d, n);
    // The complex routines read slot 1 as the imaginary part of bin 0, which is zero for real
    // input.
    d[1] = 0.0f;

    if (f != nullptr || t != nullptr)
    {
        // 1/X, with bins far below the spectrum's level raised to a floor first.
        std::memcpy (tmp, d, sizeof (float) * size_t (n));
        // The fixed lower limit keeps the floor above zero for a silent block, so the reciprocals
        // stay finite.
        const float floor = std::max (BlockOps::cpxrms (tmp, bins) * 1.0e-6f, 2.16840434e-19f);
        BlockOps::cpxprune (tmp, floor, floor, bins);
        BlockOps::cpxinv (tmp, bins, false);
    }
    if (f != nullptr)
    {
        BlockOps::mul (f, dw, n);
        BlockOps::realfft (f, n);
        f[1] = 0.0f;
        BlockOps::cpxmul (f, tmp, bins);
        BlockOps::cpxim (f, f, bins);
        // The bin centres k/n stay in the upper half of f after the addition; the peak test below
        // subtracts them again to get the offset.
        BlockOps::linear (f + bins, bins, 0.0f, 0.5f - 1.0f / float (n));
        BlockOps::add (f, f + bins, bins);
    }
    if (t != nullptr)
    {
        BlockOps::mul (t, tw, n);
        BlockOps::realfft (t, n);
        t[1] = 0.0f;
        BlockOps::cpxmul (t, tmp, bins);
        BlockOps::cpxre (t, t, bins);
    }
    if (a == nullptr)
        return;

    a[0] = d[0];
    // The last bin has no upper neighbour within d's n floats, so it cannot be tested as a peak.
    a[bins - 1] = 0.0f;
    for (int k = 1; k < bins - 1; ++k)
    {
        const float here = power (d, k);
        float offset = 0.0f;
        bool peak = here >= power (d, k - 1) && here > power (d, k + 1);
        if (f != nullptr)
        {
            // Distance from the bin centre in bins. Beyond one bin the correction polynomial is
            // outside the range it was fitted on, so such a bin is not taken as a peak.
            offset = (f[k] - f[bins + k]) * float (n);
            peak = peak && std::fabs (offset) < 1.0f;
        }
        else if (peak)
        {
            // Vertex of the parabola through three log powers: 0, 2, 1 give 1 * 0.25 / (2 - 0.5),
            // about 0.17 bin upwards. The small addend keeps the logarithm finite for empty bins.
            const float below = std::log (power (d, k - 1) + smallestNormal);
            const float centre = std::log (here + smallestNormal);
            const float above = std::log (power (d, k + 1) + smallestNormal);
            offset = (above - below) * 0.25f / (centre - (below + above) / 2.0f);
        }
        if (! peak)
        {
            a[k] = 0.0f;
            continue;
        }
        const float e2 = offset * offset;
        a[k] = 2.0f * std::sqrt (here) * (1.0f + e2 * (tab[0] + e2 * (tab[1] + e2 * (tab[2] + e2 * tab[3]))));
        a[++k] = 0.0f; // the bin after a peak cannot be one
    }
}

void SignalAnalysis::matchingpursuit (float* c, int* idx, int m, const float* dict, int nd, float* x, int len)
{
    if (! holds (nd >= 1))
        return;
    std::vector<float> projections (static_cast<size_t> (nd));
    for (int i = 0; i < m; ++i)
    {
        // x holds what the earlier rounds left over, so every projection is recomputed. The atoms
        // need unit energy: with energy 2, x = g would give c = 2 and leave -g instead of nothing.
        // An atom may be chosen more than once.
        for (int j = 0; j < nd; ++j)
            projections[size_t (j)] = BlockOps::dotp (dict + size_t (j) * size_t (len), x, len);
        const int best = BlockOps::farthesti (projections.data(), 0.0f, nd);
        idx[i] = best;
        c[i] = projections[size_t (best)];
        BlockOps::mac (x, dict + size_t (best) * size_t (len), -c[i], len);
    }
}

void SignalAnalysis::magspectorceps (float* d, int n)
{
    // The floor relative to the peak stops a single empty bin from dominating the logarithm and,
    // through the transform, the whole cepstrum.
    const float largest = *std::max_element (d, d + n + 1);
    BlockOps::limit (d, n + 1, largest, 1.0e-10f * largest);
    BlockOps::logabs (d, n + 1);
    BlockOps::realsymifft (d, n);
}

void SignalAnalysis::rcepstomagspec (float* d, int n)
{
    BlockOps::realsymfft (d, n);
    BlockOps::fexp (d, n + 1);
}

void SignalAnalysis::spectomfcc (const float* d, float* mc, int n, int nb, int nc, float fs, float fhi, float flo)
{
    if (nb < 1)
    {
        if (nc >= 1)
            BlockOps::set (mc, 0.0f, nc);
        return;
    }

    // Band edges equally spaced on the mel scale ln(1 + f/700), as bins of k fs/(2n).
    std::vector<int> edges (static_cast<size_t> (nb + 2));
    const float low = std::log (1.0f + flo / 700.0f);
    const float spacing = (std::log (1.0f + fhi / 700.0f) - low) / float (nb + 1);
    const float binsPerUnit = 1400.0f * float (n) / fs;
    float edge = low;
    for (int k = 0; k < nb + 2; ++k)
    {
        const float bin = (std::exp (edge) - 1.0f) * binsPerUnit + 0.5f;
        // Edges can reach n, so d must hold n + 1 bins.
        edges[size_t (k)] = int (std::fmin (std::fmax (bin, 0.0f), float (n))); // NaN gives 0
        edge += spacing;
    }

    std::vector<float> logEnergy (static_cast<size_t> (nb));
    for (int j = 1; j <= nb; ++j)
    {
        const int lower = edges[size_t (j - 1)], centre = edges[size_t (j)], upper = edges[size_t (j + 1)];
        float energy = 0.0f;
        // The added 1 avoids a division by zero when narrow bands share an edge. Edges 4, 6, 9
        // give weights 1/3, 2/3, 1 on bins 4 to 6 and 3/4, 1/2, 1/4 on bins 7 to 9.
        const float rise = 1.0f / float (centre - lower + 1);
        float weight = 0.0f;
        for (int k = lower; k <= centre; ++k)
        {
            weight += rise;
            energy += d[k] * weight;
        }
        const float fall = 1.0f / float (upper - centre + 1);
        weight = 1.0f;
        for (int k = centre + 1; k <= upper; ++k)
        {
            weight -= fall;
            energy += d[k] * weight;
        }
        logEnergy[size_t (j - 1)] = energy;
    }
    const float largest = *std::max_element (logEnergy.begin(), logEnergy.end());
    BlockOps::limit (logEnergy.data(), nb, largest, 1.0e-10f * largest);
    BlockOps::logabs (logEnergy.data(), nb);

    if (nc < 1)
        return;
    mc[0] = BlockOps::sum (logEnergy.data(), nb);
    // Unnormalised DCT-II; cos((2j + 1) theta) by rotating the phasor of theta by 2 theta per band.
    const float thetaStep = piF / float (2 * nb);
    float theta = 0.0f;
    for (int i = 1; i < nc; ++i)
    {
        theta += thetaStep;
        const double c = std::cos (double (theta)), s = std::sin (double (theta));
        const double rotationCos = c * c - s * s, rotationSin = 2.0 * c * s;
        double re = c, im = s, total = 0.0;
        for (int j = 0; j < nb; ++j)
        {
            total += double (logEnergy[size_t (j)]) * re;
            const double next = re * rotationCos - im * rotationSin;
            im = re * rotationSin + im * rotationCos;
            re = next;
        }
        mc[i] = float (total);
    }
}

float SignalAnalysis::spectralflatness (const float* d, int n, float f1, float f2)
{
    const int lo = descriptorBin (std::fmin (f1, f2), n);
    const int hi = descriptorBin (std::fmax (f1, f2), n);
    const int count = hi - lo + 1;
    const float arithmetic = BlockOps::mean (d + lo, count);
    // A band without measurable content counts as flat; the negated test also catches NaN.
    if (! (arithmetic >= smallestNormal))
        return 1.0f;
    return BlockOps::gmean (d + lo, count) / arithmetic;
}

float SignalAnalysis::ufc (const float* d, int n, float p)
{
    if (n < 2)
        return 0.5f;
    const float threshold = p * BlockOps::sum (d + 1, n - 1);
    if (! (threshold >= smallestNormal))
        return 0.0f;
    float running = 0.0f;
    for (int k = 1; k < n; ++k)
    {
        running += d[k];
        // Bin k is taken to cover k - 0.5 to k + 0.5, and the crossing is interpolated inside it.
        // Four bins of 1 with n = 5 and p = 0.5 cross 2 in bin 3, at position 2.5, giving 0.25.
        // d[k] is positive here, since adding it passed the threshold.
        if (running > threshold)
            return (float (k) + 0.5f + (threshold - running) / d[k]) * 0.5f / float (n);
    }
    return 0.5f;
}

float SignalAnalysis::lfc (const float* d, int n, float p)
{
    if (n < 2)
        return 0.0f;
    const float threshold = p * BlockOps::sum (d + 1, n - 1);
    // Without content the result is the top of the range, where ufc returns 0.
    if (! (threshold >= smallestNormal))
        return 0.5f;
    float running = 0.0f;
    for (int k = n - 1; k >= 1; --k)
    {
        running += d[k];
        // Mirror image of ufc, accumulating from the top: its example crosses in bin 2, again at
        // 2.5.
        if (running > threshold)
            return (float (k) - 0.5f + (running - threshold) / d[k]) * 0.5f / float (n);
    }
    return 0.0f;
}

float SignalAnalysis::spectralflux (const float* d, float* st, int n)
{
    if (n < 2)
        return 0.0f;
    const float present = BlockOps::norm (d + 1, n - 1);
    const float previous = st[0];
    st[0] = present;
    float flux = 0.0f;
    // One minus the cosine between the two spectra, so a pure level change gives 0; fabs absorbs
    // rounding below zero.
    if (previous * present >= smallestNormal)
        flux = std::sqrt (std::fabs (1.0f - BlockOps::dotp (st + 1, d + 1, n - 1) / (previous * present)));
    std::memcpy (st + 1, d + 1, sizeof (float) * size_t (n - 1));
    return flux;
}

void SignalAnalysis::transamp (const float* x, float* y, float* st, int n, float att, float rel, float hold, float off)
{
    const float attack = 1.0f / std::max (1.0f, att);
    const float release = 1.0f / std::max (1.0f, rel);
    for (int i = 0; i < n; ++i)
    {
        const float v = std::fabs (x[i]) + 1.0e-15f;
        st[0] += (v > st[0] ? attack : release) * (v - st[0]);
        // During the hold the slow envelope is pinned to the fast one, which keeps the ratio at or
        // below 1 for off >= 0 and the output at 0, so one onset cannot trigger repeatedly.
        if (st[2] > 0.0f)
        {
            st[1] = st[0];
            st[2] -= 1.0f;
        }
        else
            st[1] += release * (st[0] - st[1]);
        y[i] = std::max (0.0f, 1.4f * (st[0] / (st[1] + off) - 1.0f));
        // Reached when the fast envelope exceeds about 1.71 times the slow one plus off.
        if (y[i] > 1.0f)
            st[2] = hold;
    }
}

float SignalAnalysis::transspec (const float* d, float* st, int n)
{
    float difference = 1.0e-15f;
    for (int k = 1; k < n; ++k)
        difference += std::fabs (d[k] - st[k]);
    // st[0] is the running mean of the difference, not a bin. It is updated before the ratio is
    // taken: a mean of 1 and a difference of 5 give 2, hence 1.44 ln 2.5, about 1.32. With st[0]
    // starting at or above 0, the ratio cannot pass 4.
    st[0] += 0.25f * (difference - st[0]);
    if (n > 1)
        std::memcpy (st + 1, d + 1, sizeof (float) * size_t (n - 1));
    return std::max (0.0f, 1.44f * std::log (difference / st[0]));
}
} // namespace sigdsp
