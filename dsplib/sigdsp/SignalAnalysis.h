#pragma once

#include "dsplib/sigdsp/Cpx.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Analysis of audio blocks: static functions over caller-owned float arrays.

    Aims:
    - Frequency-domain analysis (a windowed spectrum with time-frequency reassignment and sinusoid
      amplitudes, matching pursuit, cepstra, MFCCs, spectral descriptors, transient detectors),
      linear prediction (Levinson-Durbin, analysis and three synthesis structures, line spectral
      frequencies) and time-domain tracking (NLMS, a Costas loop, envelopes, fundamental
      frequency, harmonics, zero crossings, sinusoidal partial tracking and resynthesis).
    - Block filters and detectors carry their memory in caller-owned state arrays: zero them once,
      then pass the same array with every block, and consecutive blocks behave as one long call.

    Notes:
    - Frequencies are fractions of the sampling rate (cycles per sample) unless stated otherwise.
    - Spectra of spec are n/2 interleaved complex bins of an n-point FFT (bin k at k/n, bin 0 real).
      The cepstrum and MFCC functions take n + 1 bins from 0 to half the sampling rate, the
      descriptors n bins with bin k at k/(2n).
    - Pairs come back as cpx, first value in re.
    - Functions that need temporaries say so; the rest do not allocate.
    - Every function is reentrant on distinct arrays and states. costas advances one process-wide
      generator, atomically, so it may run on several threads at once.
*/
class SIGDSP_API SignalAnalysis
{
public:
    SignalAnalysis() = delete;

    //==============================================================================
    /** @name Spectral and cepstral analysis */
    ///@{

    /** Prepares a window for spec. w holds n + 1 samples of the window (the last is the first of
        the next period) and is normalised to unit sum; dw (n + 1) receives its scaled derivative,
        tw (n + 1) the time-weighted window, tab[0..3] the coefficients of the amplitude correction
        in the squared bin offset. n is a power of two, at least 16. */
    static void prespec (float* w, float* dw, float* tw, float* tab, int n);
    /** Windowed spectrum of the n samples in d, in place (n/2 complex bins, bin 0 real). Optional
        outputs (each may be null): f (n floats) the reassigned frequency of each bin in f[0..n/2-1]
        and the bin centres k/n in f[n/2..n-1]; a (n/2) the amplitudes of the sinusoids at the
        spectral peaks (0 elsewhere; a[0] the DC term); t (n floats) the reassigned time of each bin
        relative to the window centre, in window lengths. tmp (n floats) is needed when f or t is
        given. */
    static void spec (float* d, float* f, float* a, float* t, int n, const float* w, const float* dw,
                      const float* tw, float* tmp, const float* tab);
    /** m greedy matching-pursuit steps over nd >= 1 unit-energy atoms of len samples (atom j at
        dict + j len): coefficients into c, atom indices into idx, x replaced by the residual. An
        atom may be chosen again. Allocates nd floats. */
    static void matchingpursuit (float* c, int* idx, int m, const float* dict, int nd, float* x, int len);
    /** Magnitude spectrum of n + 1 bins to the real cepstrum (n + 1 values), in place; values are
        floored at 1e-10 of the largest before the logarithm. */
    static void magspectorceps (float* d, int n);
    /** Real cepstrum (n + 1 values) back to the magnitude spectrum, in place. */
    static void rcepstomagspec (float* d, int n);
    /** nc mel-frequency cepstral coefficients from the n + 1 bins of d (bin k at k fs/(2n)) with
        nb >= 1 triangular bands from flo to fhi Hz (flo < fhi). Allocates nb + 2 ints and nb
        floats. */
    static void spectomfcc (const float* d, float* mc, int n, int nb, int nc, float fs, float fhi, float flo);
    /** Geometric over arithmetic mean of the bins between the frequencies f1 and f2; 1 for a band
        whose mean is 0. */
    static float spectralflatness (const float* d, int n, float f1, float f2);
    /** Frequency below which the fraction p of the spectral sum (bins 1..n-1) lies. */
    static float ufc (const float* d, int n, float p);
    /** Frequency above which the fraction p of the spectral sum lies. */
    static float lfc (const float* d, int n, float p);
    /** Change of spectral shape against the previous call's spectrum: 0 for equal shapes, 1 for
        orthogonal ones. st holds n floats of state. */
    static float spectralflux (const float* d, float* st, int n);
    /** Per-sample transient strength y from a fast envelope against a slow reference (att and rel
        in samples, hold samples of hold after a transient, off added to the reference). st holds 3
        floats of state. */
    static void transamp (const float* x, float* y, float* st, int n, float att, float rel, float hold, float off);
    /** Transient strength (about log2 of the spectral difference over its running mean). st holds
        n floats of state. */
    static float transspec (const float* d, float* st, int n);
    ///@}

    //==============================================================================
    /** @name Linear prediction
        A(z) = sum a[j] z^-j with a[0] = 1; the synthesis filters realise 1/A(z). */
    ///@{

    /** Levinson-Durbin recursion from the autocorrelation r[0..p] to a[0..p] and the reflection
        coefficients k[0..p-1]. Returns (largest |k|, normalised prediction error); a degenerate
        r[0] gives zero coefficients and (0, 1), an unstable recursion zero coefficients and (1, 1). */
    static cpx lpdurbin (double* a, double* k, const float* r, int p);
    /** Prediction error d <- A(z) d in place; st is the fir state of order p. */
    static void lpanalyze (float* d, float* st, const double* a, int n, int p);
    /** Direct-form synthesis d <- d / A(z); st is the iir state of order p. */
    static void lpdsynth (float* d, double* st, const double* a, int n, int p);
    /** Lattice synthesis from the reflection coefficients; s holds p doubles of state. */
    static void lplsynth (float* d, double* s, const double* k, int n, int p);
    /** Lattice synthesis with the coefficients moving linearly from k0 (first sample) to k1 (last
        sample). Allocates 2p doubles. */
    static void lplsynth (float* d, double* s, const double* k0, const double* k1, int n, int p);
    /** Line spectral frequencies of A(z) (p even) on a grid of at least grid points over [0, pi).
        True when p strictly increasing values in (0, 1/2) were found; otherwise lsf holds what was
        found and the caller keeps its previous frequencies. Allocates two grid arrays. */
    static bool lpctolsf (float* lsf, const double* a, int p, int grid);
    /** Synthesis d <- d / A(z) realised from the line spectral frequencies (p even); st holds
        2p + 1 doubles of state. Allocates p doubles. */
    static void lpssynth (float* d, const float* lsf, double* st, int n, int p);
    /** Line-spectral synthesis with the frequencies moving linearly from lsf0 (first sample) to
        lsf1 (last sample); same state as the other form. Allocates 4p doubles. */
    static void lpssynth (float* d, const float* lsf0, const float* lsf1, double* st, int n, int p);
    ///@}

    //==============================================================================
    /** @name Adaptive filtering, tracking and pitch */
    ///@{

    /** Normalised LMS: the FIR w (order + 1 weights, w[0] on the oldest sample) applied to x is
        adapted to follow d; e receives the error before each update. hist holds the last order
        inputs of the previous block, oldest first. */
    static void nlms (float* e, const float* x, const float* d, float* w, float* hist, int n, int order, float mu);
    /** Costas loop locking onto the carrier of x: y receives the low-passed in-phase and quadrature
        arms interleaved (2n floats); f (cycles per sample) and ph (radians) are the loop's
        oscillator, st (2 floats) the arms, all carried between blocks. bw is the loop bandwidth and
        fa the arm filter bandwidth, in cycles per sample. */
    static void costas (const float* x, float* y, int n, float bw, float fa, float& f, float& ph, float* st);
    /** Peak (mode 0), power (mode 1) or RMS (other modes) envelope with attack and release times in
        samples; s is the state. */
    static void envelope (const float* x, float* y, float& s, int n, float att, float rel, int mode);
    /** (fundamental frequency, periodicity in [0, 1]) of a block of n >= 4 samples by an
        autocorrelation method: 0 and 1 the best normalised peak (two normalisations), 2 the first
        strong peak checked against later ones, 3 the cumulative-mean-normalised difference.
        Methods 0 to 2 read each peak's height between the lags (band-limited interpolation) and
        let a later peak win only when it is higher by more than 0.005, so that of a period's
        multiples, which score alike, the period itself is found whether or not it is a whole
        number of samples (for content below about 0.45 of the sampling rate: a strong partial
        closer to the Nyquist frequency cannot be read between the lags, and a short period can
        then still lose to a multiple); the period is then refined at the minimum of the
        squared-difference function. Allocates about 3n floats. */
    static cpx fundamental (const float* x, int n, int method);
    /** Bin of the spectral peak taken as the true fundamental near f0/2, f0, 2 f0 or 3 f0, from the
        n/2 magnitudes of an n-point spectrum. */
    static int fundverify (const float* mag, int n, float f0);
    /** Bins of the first cnt harmonics of f0 into idx, following an inharmonicity coefficient B
        (f_h = h f0 (1 + B (h^2 - 1))) fitted from the reassigned frequencies fr; returns B. */
    static float harmonics (int* idx, int cnt, const float* mag, const float* fr, int n, float f0);
    /** Zero crossings per sample (2f for a sinusoid of frequency f); s is the last sample of the
        previous block. */
    static float zerocross (const float* x, float& s, int n);
    /** Continues, ends and starts partial tracks from one frame's peaks (fr and mag: n/2 reassigned
        frequencies and peak amplitudes, mag > 0 marking a peak). Output np tracks in idx (bin)
        and links (index of the previous frame's track, -1 for a new track), n/2 entries each; st
        holds n + 1 floats of state. */
    static void mqtracks (int* idx, int* links, int& np, const float* fr, const float* mag, float* st, int n);
    /** Adds a partial whose frequency and amplitude move linearly from (f0, a0) to (f1, a1) over n
        samples, starting at phase ph; returns the phase after the block, wrapped to [-pi, pi). */
    static float mqsyn (float* d, int n, float f0, float f1, float a0, float a1, float ph);
    /** Adds a partial with the maximally smooth cubic phase from (f0, ph0) to (f1, ph1). */
    static void mqsyn (float* d, int n, float f0, float f1, float a0, float a1, float ph0, float ph1);
    ///@}
};
} // namespace sigdsp
