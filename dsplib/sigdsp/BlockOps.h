#pragma once

#include "dsplib/sigdsp/Cpx.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** The block-processing toolbox: static functions over caller-owned arrays.

    Aims:
    - Work in place on the first array; a second array, when there is one, is read. Counts are ints
      and count elements (complex elements for the complex functions).
    - Need no alignment and no length multiple: the element loops are plain loops the compiler
      vectorises with unaligned access and scalar tails.
    - Report errors by return values only; nothing throws except a failed heap allocation.

    Notes:
    - Complex arrays are interleaved (see cpx); a complex count n means 2n stored values.
    - Reductions sum short blocks in single precision and the block sums in double; the scheme is
      fixed because it decides the rounding of the result.
    - Sizes outside a function's rule (a transform size that is not a power of two, a negative
      count, a table exponent out of range) assert in debug builds and leave the arrays untouched.
    - Every function is reentrant on distinct arrays.
*/
class SIGDSP_API BlockOps
{
public:
    BlockOps() = delete;

    //==============================================================================
    /** @name Transforms
        In place, each a front-end over the FFT core that adds the sign convention (negative
        exponent forward), element order and normalisation. n is a power of two, at least 2 (fft and
        ifft: at least 1). Forward then inverse returns the input up to rounding. */
    ///@{

    /** Complex DFT of n interleaved elements, X[k] = sum x[j] e^(-2 pi i jk/n), unscaled. */
    static void fft (float* d, int n);
    static void fft (double* d, int n);
    /** Inverse of fft, scaled by 1/n. */
    static void ifft (float* d, int n);
    static void ifft (double* d, int n);
    /** Real DFT of n samples into the packed real spectrum: element 0 = X[0], element 1 = X[n/2],
        elements 2k, 2k + 1 = Re X[k], Im X[k] (negative exponent), unscaled. */
    static void realfft (float* d, int n);
    static void realfft (double* d, int n);
    /** Inverse of realfft (includes the 1/n). */
    static void realifft (float* d, int n);
    static void realifft (double* d, int n);
    /** The n + 1 samples x[0..n] of an even sequence of period 2n into the real bins Y[0..n] of
        its 2n-point DFT. */
    static void realsymfft (float* d, int n);
    static void realsymfft (double* d, int n);
    /** Inverse of realsymfft on n + 1 values. */
    static void realsymifft (float* d, int n);
    static void realsymifft (double* d, int n);
    /** DCT-II: C[k] = sum x[j] cos(pi (j + 1/2) k / n), unscaled. */
    static void dct (float* d, int n);
    static void dct (double* d, int n);
    /** Inverse of dct. */
    static void idct (float* d, int n);
    static void idct (double* d, int n);
    /** DST-II in natural order: element m holds S[m + 1] = sum x[j] sin(pi (j + 1/2)(m + 1) / n). */
    static void dst (float* d, int n);
    static void dst (double* d, int n);
    /** Inverse of dst. */
    static void idst (float* d, int n);
    static void idst (double* d, int n);

    /** Single DFT bin X[k] of n >= 1 samples (any integer k), computed in double precision. */
    static cpx goertzel (const float* d, int n, int k);

    /** Orthonormal Haar wavelet transform: element 0 the overall approximation, element 1 the
        coarsest detail, then each finer level, the finest in n/2..n-1. Allocates a scratch copy of
        n floats. n below 2 changes nothing. */
    static void hwt (float* d, int n);
    /** Inverse of hwt. */
    static void ihwt (float* d, int n);

    /** The transforms need no preparation; kept for callers that pair them around their use. */
    static void PrepareTransforms();
    static void UnPrepareTransforms();
    ///@}

    //==============================================================================
    /** @name Real vectors, element-wise in place */
    ///@{
    static void abs (float* d, int n);
    /** +-1 with the sign bit of each element (+0 gives 1, -0 gives -1). */
    static void sgn (float* d, int n);
    static void finv (float* d, int n);
    static void fsqrt (float* d, int n);
    static void fsin (float* d, int n);
    static void fcos (float* d, int n);
    static void fexp (float* d, int n);
    /** Fast natural logarithm of the magnitude: exponent times ln 2 plus a degree-7 polynomial in
        the mantissa (within 3.4e-7 of ln(1 + m)); 0 gives -127 ln 2. */
    static void logabs (float* d, int n);
    static void reverse (float* d, int n);
    static void set (float* d, float s, int n);
    static void mul (float* d, float s, int n);
    static void add (float* d, float s, int n);
    static void sub (float* d, float s, int n);
    /** max(min(d, hi), lo) per element; a NaN element becomes hi (or lo when lo > hi). */
    static void limit (float* d, int n, float hi, float lo);
    /** Elements with magnitude at most thr become val (non-negative elements, -0 included) or -val. */
    static void prune (float* d, float thr, float val, int n);
    /** Scales to unit Euclidean norm and returns the factor; an array whose norm is below the
        smallest normal float (or NaN) is left alone and 1 is returned. */
    static float normalize (float* d, int n);
    ///@}

    //==============================================================================
    /** @name Real vectors, two arrays (d modified, r read; overlap gives the ascending loop's result) */
    ///@{
    static void mul (float* d, const float* r, int n);
    static void add (float* d, const float* r, int n);
    static void sub (float* d, const float* r, int n);
    /** d += r * s, the product rounded before the addition. */
    static void mac (float* d, const float* r, float s, int n);
    /** d if d > r, else r (a NaN on either side stores r). */
    static void max (float* d, const float* r, int n);
    /** d if d < r, else r. */
    static void min (float* d, const float* r, int n);
    /** Copies r into d; the arrays may overlap. */
    static void copy (float* d, const float* r, int n);
    static void swap (float* d, float* r, int n);
    ///@}

    //==============================================================================
    /** @name Real reductions and searches (n < 1 gives 0; power and rms then give NaN) */
    ///@{
    static float sum (const float* d, int n);
    static float energy (const float* d, int n);
    static float norm (const float* d, int n);
    static float power (const float* d, int n);
    static float rms (const float* d, int n);
    static float dotp (const float* d, const float* r, int n);
    /** Sum of squared differences, in index order in single precision. */
    static float sdist (const float* d, const float* r, int n);
    /** Index of the first largest / smallest element. */
    static int maxi (const float* d, int n);
    static int mini (const float* d, int n);
    /** Index of the first element farthest from / nearest to v. */
    static int farthesti (const float* d, float v, int n);
    static int nearesti (const float* d, float v, int n);
    ///@}

    //==============================================================================
    /** @name Running operations in place, over an abscissa normalised to run from 0 to 1 */
    ///@{
    /** Running sum, accumulated in double. */
    static void cumsum (float* d, int n);
    /** Derivative: fourth-order central differences inside, second-order one-sided at the ends. */
    static void diff (float* d, int n);
    /** Cumulative integral from 0: trapezoid rule, or a four-point rule that takes the samples
        just before and after the block from the caller. */
    static void integrate (float* d, int n, bool cubic, float before, float after);
    ///@}

    //==============================================================================
    /** @name Complex vectors (n counts complex elements) */
    ///@{
    static void cpxset (float* d, cpx z, int n);
    /** Copies 2n floats; the arrays may overlap. */
    static void cpxcopy (float* d, const float* r, int n);
    static void cpxswap (float* d, float* r, int n);
    static void cpxconj (float* d, int n);
    static void cpxadd (float* d, cpx z, int n);
    static void cpxadd (float* d, const float* r, int n);
    static void cpxsub (float* d, cpx z, int n);
    static void cpxsub (float* d, const float* r, int n);
    static void cpxmul (float* d, cpx z, int n);
    static void cpxmul (float* d, const float* r, int n);
    /** d += r * z. */
    static void cpxmac (float* d, const float* r, cpx z, int n);
    /** 1/d per element; tiny non-zero elements are inverted in double precision, zero gives NaN.
        The flag has no effect. */
    static void cpxinv (float* d, int n, bool flag);
    /** Elements with magnitude at most thr become (val, 0). */
    static void cpxprune (float* d, float thr, float val, int n);
    /** Scales so that the squared magnitudes sum to 1; returns the factor (1 when left alone). */
    static float cpxnormalize (float* d, int n);
    /** Keeps the phase of d[k] and gives it the magnitude m[k]; zero stays zero. */
    static void cpxcombine (float* d, const float* m, int n);
    static cpx cpxsum (const float* d, int n);
    /** sum d[k] conj(r[k]). */
    static cpx cpxdotp (const float* d, const float* r, int n);
    static float cpxenergy (const float* d, int n);
    static float cpxnorm (const float* d, int n);
    static float cpxpower (const float* d, int n);
    static float cpxrms (const float* d, int n);
    /** Complex to real: m[k] = |d[k]|, |d[k]|^2, arg d[k], Re d[k], Im d[k]. m may be d itself. */
    static void cpxmag (float* m, const float* d, int n);
    static void cpxpow (float* m, const float* d, int n);
    static void cpxarg (float* m, const float* d, int n);
    static void cpxre (float* m, const float* d, int n);
    static void cpxim (float* m, const float* d, int n);
    /** d[k] = (re[k], im[k]); a null re or im gives zero parts. Works downwards, so d may be re or
        im itself when it has room for 2n floats. */
    static void realtocpx (float* d, const float* re, const float* im, int n);
    /** Polar to complex: d[k] = mag[k] e^(i phase[k]). */
    static void cpxptc (float* d, const float* mag, const float* phase, int n);
    ///@}

    //==============================================================================
    /** @name Memory */
    ///@{
    /** Uninitialised blocks of n elements aligned to at least 16 bytes, null on failure or for a
        negative n. Release them with ssefree only. */
    static float* sseallocf (int n);
    static double* sseallocd (int n);
    static int* ssealloci (int n);
    /** Releases a block of the three functions above; null is allowed. */
    static void ssefree (void* p);
    ///@}

    //==============================================================================
    /** @name Raw float files: headerless native-endian 32-bit floats, value k at byte 4k */
    ///@{
    /** Writes n values (truncating, or appending when append is true); returns the number
        written, -1 when the path is empty or the file cannot be opened or closed. */
    static int save (const float* d, int n, const char* path, bool append);
    /** Reads up to n values starting at value offset; returns the number read (0 at or past the
        end), -1 for an empty path, a negative offset or a file that cannot be opened or positioned. */
    static int load (float* d, int n, const char* path, int offset);
    /** Number of complete values in the file, -1 on failure or when it does not fit an int. */
    static int getsize (const char* path);
    ///@}

    //==============================================================================
    /** @name Lookups and index sorting */
    ///@{
    /** k for x = 2^k, 0 <= k <= 31 (2^31 as the bit pattern 0x80000000); any value in 0..31 for
        other x. */
    static int twopownton (int x);
    /** Index of the last entry not greater than x in an ascending table of n floats (0 below the
        table, for NaN and for n <= 1). */
    static int mtabinv (const float* t, float x, int n);
    /** Writes n linearly interpolated values of a table of 2^e + 1 entries (1 <= e <= 30, the last
        a guard), walking a 32-bit wrapping phase from start in steps of step table entries; returns
        the position after the block, to pass as the next block's start. */
    static float linlookup (float* d, int n, const float* t, int e, float start, float step);
    /** Sorts d descending and sets idx[k] to the position d[k] had before the sort. */
    static void isort (float* d, int* idx, int n);
    /** Sorts d[lo..hi] descending, exchanging idx alongside (idx is not initialised here). */
    static void qs (float* d, int* idx, int hi, int lo);
    ///@}

    //==============================================================================
    /** @name Ramps, waveforms and noise
        d receives n values (nothing is read; n < 1 writes nothing). Phases are in cycles and
        frequencies in periods per block, a block spanning n - 1 sample intervals. The waveforms
        return the phase of their last sample reduced to [0, 1), so blocks can be chained; with
        n < 1 they return their start phase reduced. */
    ///@{

    /** start to end in n equal steps; n = 1 gives their mean. */
    static void linear (float* d, int n, float start, float end);
    /** Exponential approach from start to end, tau the time constant in units of the block; tau <= 0
        gives start followed by end, a nearly flat curve the linear ramp. */
    static void exponential (float* d, int n, float start, float end, float tau);
    /** Geometric sequence from start to end; all zeros unless start and end have the same sign. */
    static void logspace (float* d, int n, float start, float end);
    /** sin(2 pi (phase + i periods / (n - 1))); centred moves the start back by half the periods. */
    static float sine (float* d, int n, float periods, float phase, bool centred);
    /** Linear sweep from f1 to f2 periods per block. */
    static float chirp (float* d, int n, float f1, float f2, float phase);
    /** Exponential sweep from f1 to f2 periods per block (frequencies below the smallest normal
        float are raised to it). */
    static float expchirp (float* d, int n, float f1, float f2, float phase);
    /** The phases of sine as complex values (cos, sin); d holds n complex values. */
    static float cpxphasor (float* d, int n, float periods, float phase, bool centred);
    /** Piecewise-linear wave: shape 0 a falling saw, 0.5 a triangle, 1 a rising saw. At most one
        period per sample interval. */
    static float saw (float* d, int n, float periods, float shape, float phase, bool centred);

    /** Uniform noise on [-1, 1) in steps of 2^-22 from a process-wide generator (first values after
        load -0.69098306, 0.96347737). Serialised on a process-wide lock: callers on several threads
        receive disjoint parts of the one sequence. */
    static void unoise (float* d, int n);
    /** Near-Gaussian noise (mean 0, variance 1), each value the sum of q uniform draws from a
        generator of its own, behind its own lock. q is taken as 1 below 1 and as 255 above 255. */
    static void gnoise (float* d, int n, int q);
    /** Exponential noise with mean 1 from unoise: values in (0, 88.03]. */
    static void enoise (float* d, int n);
    /** Standard Cauchy noise from unoise (a rational approximation of tan(pi u / 2)); finite. */
    static void cnoise (float* d, int n);
    ///@}

    //==============================================================================
    /** @name Analysis windows
        Symmetric windows of n values whose two end samples lie on the window's edge (the period is
        taken over n - 1 intervals); computed in double, stored as float. n < 1 writes nothing. */
    ///@{

    /** sin(t)/t for t spanning [-pi w, pi w]; w = 0 gives all ones (the limit). */
    static void sinc (float* d, int n, double w);
    /** 0 at both ends rising to 1 at the centre (odd n). */
    static void triangle (float* d, int n);
    /** a0 - a1 cos(theta), theta from 0 to 2 pi. */
    static void trigwin2 (float* d, int n, double a0, double a1);
    /** a0 - a1 cos(theta) + a2 cos(2 theta) - a3 cos(3 theta). */
    static void trigwin4 (float* d, int n, double a0, double a1, double a2, double a3);
    static void hann (float* d, int n);
    /** Coefficients 0.53836 and 0.46164. */
    static void hamming (float* d, int n);
    static void blackman (float* d, int n);
    /** Three-term Blackman-Harris. */
    static void bhw3 (float* d, int n);
    /** Four-term Blackman-Harris. */
    static void bhw4 (float* d, int n);
    /** Flat-top window: 0.001 at the ends, 1 at the centre. */
    static void flattop (float* d, int n);
    /** exp(-2 delta^2 / (n q)^2) at distance delta from the centre: q is the standard deviation
        relative to half the window length. */
    static void gauss (float* d, int n, double q);
    /** Kaiser window I0(alpha sqrt(1 - t^2)) / I0(alpha), t from -1 to 1. */
    static void kaiser (float* d, int n, double alpha);
    /** Modified Bessel function I0 (relative error below 1e-14 up to |x| = 700; +inf beyond about
        709.78). */
    static double bessi0 (double x);
    ///@}

    //==============================================================================
    /** @name Convolution and correlation
        Real single-precision sequences. d is read and overwritten and must have the capacity given
        per function; r is the second operand and must not be d. Counts below 1 leave both arrays
        untouched. The FFT-based functions work inside the two arrays and do not allocate. */
    ///@{

    /** Full linear convolution of d (dn values) with r (rn values) into d[0 .. dn + rn - 2]; d holds
        dn + rn - 1 values; r is unchanged. */
    static void conv (float* d, const float* r, int dn, int rn);
    /** d[i] = sum_j d[i + j] r[j] over j < rn and i + j < dn, for the lags i < lags (0 from dn on);
        d holds max(dn, lags). */
    static void ccorr (float* d, const float* r, int dn, int rn, int lags);
    /** Unbiased autocorrelation of r into d[0 .. lags - 1]: every lag sums the same rn - lags + 1
        products (all zero when rn < lags). */
    static void uacorr (float* d, const float* r, int lags, int rn);
    /** Biased autocorrelation: d[i] = sum_j r[i + j] r[j] over all valid j, 0 from rn on. */
    static void bacorr (float* d, const float* r, int lags, int rn);
    /** conv by FFT; d and r each hold nexthipow2(dn + rn) values, and r is overwritten. */
    static void fconv (float* d, float* r, int dn, int rn);
    /** Circular cross-correlation of length h = nexthipow2(dn + rn) of the zero-padded inputs,
        d[m] = sum_j d[(j + m) mod h] r[j]: lags 0.. at the front, lag -k at h - k. Both hold h
        values; r is overwritten. */
    static void fccorr (float* d, float* r, int dn, int rn);
    /** Circular autocorrelation of length h = nexthipow2(2n) of the zero-padded input; d holds h. */
    static void facorr (float* d, int n);
    /** Smallest power of two not below n (1 for n <= 1); 0 when there is none in int (n > 2^30). */
    static int nexthipow2 (int n);
    ///@}

    //==============================================================================
    /** @name Conversions, crossfades, series evaluation and searches */
    ///@{
    static void ftod (double* d, const float* r, int n);
    static void dtof (float* d, const double* r, int n);
    /** Nearest integer, halves away from zero, saturated to the int range; NaN gives INT_MIN. */
    static void ftoi (int* d, const float* r, int n);
    static void itof (float* d, const int* r, int n);
    /** d[offset + k stride] = r[k]. */
    static void interleave (float* d, const float* r, int n, int stride, int offset);
    /** d[k] = r[offset + k stride]. */
    static void deinterleave (float* d, const float* r, int n, int stride, int offset);
    /** In place linear map taking x1 to y1 and x2 to y2 (x1 = x2: everything to (y1 + y2)/2). */
    static void maplin (float* d, int n, float y1, float y2, float x1, float x2);
    /** Linear crossfade from d (first sample) to r (last sample), result in d. */
    static void xfade (float* d, const float* r, int n);
    /** d += (r - d) w. */
    static void xfade (float* d, const float* r, const float* w, int n);
    /** Constant-power crossfade (cos/sin gains) from d to r, result in d. */
    static void pxfade (float* d, const float* r, int n);
    /** d[i] = sum_k p[k] d[i]^k, deg + 1 coefficients lowest power first, evaluated in the
        precision of the coefficients. deg >= 0. */
    static void polyval (float* d, int n, const float* p, int deg);
    static void polyval (float* d, int n, const double* p, int deg);
    /** The real-coefficient polynomial at each of the n complex values of d. */
    static void cpxpolyval (float* d, int n, const float* p, int deg);
    static void cpxpolyval (float* d, int n, const double* p, int deg);
    /** d[i] = sum_k p[k] T_k(d[i]) (Clenshaw). */
    static void chebyval (float* d, int n, const float* p, int deg);
    static void chebyval (float* d, int n, const double* p, int deg);
    /** Removes 2 pi jumps from a phase sequence in place: consecutive outputs differ by at most pi. */
    static void unwrap (float* d, int n);
    /** Indices of local maxima (the last sample of a plateau) into idx (room for n/2); returns
        their count. */
    static int findpeaks (const float* d, int* idx, int n);
    /** Indices of local minima (the first sample of a flat bottom); returns their count. */
    static int finddips (const float* d, int* idx, int n);
    /** Splits src by cond[k] > 0, packed in ascending k, and returns the number of positive
        elements. pos and ipos both given: values and indices; only pos: values; otherwise indices
        into ipos (which must then be given). neg / ineg receive the other elements in the same
        mode when neg is given. */
    static int select (const float* src, const float* cond, float* pos, float* neg, int* ipos, int* ineg, int n);
    ///@}

    //==============================================================================
    /** @name Matrices
        Row-major float matrices, shape given as rows then columns. Outputs of the products must not
        overlap their inputs. Functions that need scratch space allocate it per call. */
    ///@{

    /** LU decomposition with scaled partial pivoting of the n x n matrix a in place (L below the
        diagonal without its unit diagonal, U on and above it, of the row-exchanged matrix); perm
        (n entries, may be null) receives for each column j the row exchanged with row j. Returns
        the determinant, or 0 when a pivot is negligible against its row's scale (singular). The
        row scales are kept in double, so rows of any float magnitude, tiny or huge, are judged
        alike. A regular matrix whose determinant lies outside the float range returns 0 or +-inf
        as its determinant, but is still decomposed in full. */
    static float lu (float* a, int n, int* perm);
    /** Determinant of the n x n matrix a (unchanged). */
    static float mdet (const float* a, int n);
    /** b <- a^-1 b for the n x n matrix a (unchanged) and the n x p matrix b; returns det(a). A
        singular a leaves b untouched and returns 0. */
    static float minvmulm (float* b, const float* a, int n, int p);
    static float mtrace (const float* a, int n);
    /** Replaces the m x n matrix a by its n x m transpose. */
    static void mxpose (float* a, int m, int n);
    static void mident (float* a, int n);
    static void mmul (float* a, float s, int m, int n);
    static void madd (float* a, const float* b, int m, int n);
    static void msub (float* a, const float* b, int m, int n);
    /** y <- a x for the m x n matrix a. */
    static void mmulv (float* y, const float* a, const float* x, int m, int n);
    /** y <- a^T x for the m x n matrix a (x has m values, y receives n). */
    static void mtmulv (float* y, const float* a, const float* x, int m, int n);
    /** d <- a b for a m x n and b n x p; d receives m x p. */
    static void mmulm (float* d, const float* a, const float* b, int m, int n, int p);
    ///@}

    //==============================================================================
    /** @name Block filters
        Each call filters one block of n samples in place and carries the filter's memory in the
        caller's state array (zeroed by the caller to start from rest), so consecutive blocks give
        the result of one long call. Denominators come before numerators: a[k] enters 1 + sum a[k] z^-k
        and a[0] is not read. iir1, viir1 and biquad add offsets of the order of 1e-16 to their
        state (keeping it out of the subnormal range in silence), drawn from one process-wide
        generator per function that is advanced atomically once per call, so calls from several
        threads are safe. Sizes outside a function's rule assert in debug builds and change
        nothing. */
    ///@{

    /** y[i] = x[i - len] through a ring buffer buf of len values with its position pos; y and x
        are different arrays. */
    static void delay (float* y, const float* x, int n, float* buf, int& pos, int len);
    /** FIR of order (order + 1 coefficients h); state holds the last order inputs, newest first.
        Float coefficients sum in float, double coefficients in double. */
    static void fir (float* x, int n, const float* h, int order, float* state);
    static void fir (float* x, int n, const double* h, int order, float* state);
    /** All-pole 1/(1 + sum a[k] z^-k), order >= 1, in double; state holds the last order outputs,
        newest first. Outputs below 1e-15 in magnitude are flushed to 0. */
    static void iir (float* x, int n, const double* a, int order, double* state);
    /** First-order section (b0 + b1 z^-1)/(1 + a1 z^-1) in float, one float of state. */
    static void iir1 (float* x, int n, const float* a, const float* b, float* state);
    /** iir1 whose coefficients move linearly from the start set (sample 0) to the end set (sample
        n - 1). */
    static void viir1 (float* x, int n, const float* aStart, const float* aEnd, const float* bStart,
                       const float* bEnd, float* state);
    /** Second-order section (b0 + b1 z^-1 + b2 z^-2)/(1 + a1 z^-1 + a2 z^-2), transposed direct
        form II in double, two doubles of state. */
    static void biquad (float* x, int n, const double* a, const double* b, double* state);
    /** Running median of three; state holds the two previous inputs, older first. */
    static void med3 (float* x, int n, float* state);
    /** Running median of five; state holds the four previous inputs, oldest first. */
    static void med5 (float* x, int n, float* state);
    ///@}

    //==============================================================================
    /** @name Frequency and group-delay responses
        H = B/A with coefficients lowest power first, a[0] included; an order below 1 is the
        constant a[0] (or b[0]). Digital functions take f as a fraction of the sampling rate and
        v = e^(-i 2 pi f); analogue functions take f in cycles per unit time and v = i 2 pi f.
        Each call allocates its scratch arrays. A zero of A at a listed frequency gives non-finite
        values there. */
    ///@{

    /** Magnitude and phase (unwrapped along the list) of a digital filter; f is unchanged. */
    static void freqz (float* mag, float* phase, const float* f, int n, const double* a, int na,
                       const double* b, int nb);
    /** Magnitude and phase of an analogue filter. Callers may rely on this: f is overwritten with
        the angular frequencies 2 pi f (so a list shared between threads must not be passed by two
        of them at once). */
    static void freqs (float* mag, float* phase, float* f, int n, const float* a, int na,
                       const float* b, int nb);
    /** Group delay of a digital filter in samples; f is unchanged. */
    static void gdelz (float* gd, const float* f, int n, const double* a, int na, const double* b, int nb);
    /** Group delay of an analogue filter in the reciprocal unit of f. Callers may rely on this: f
        is overwritten with 2 pi f, as by freqs. */
    static void gdels (float* gd, float* f, int n, const float* a, int na, const float* b, int nb);
    ///@}

    //==============================================================================
    /** @name Descriptive statistics
        Sums of many terms are accumulated in double from float terms; means and final divisions
        are in float. With n = 0, mean, pdmean, aad, cov, gmean and hmean give NaN (0/0) and var,
        pdvar, cpears, cspear and ckend give 0; median, mad, quantile and outliers need n >= 1
        (NaN, or 0 outliers, otherwise). */
    ///@{

    /** Arithmetic mean: the sum of sum() rounded to float, divided by n. */
    static float mean (const float* x, int n);
    /** Weighted mean; weights summing to less than the smallest normal float give mean(x). */
    static float pdmean (const float* w, const float* x, int n);
    /** Sample variance, divisor n - 1; 0 for n < 2. */
    static float var (const float* x, int n);
    /** Weighted variance with reliability weights, S V1 / (V1^2 - V2); var(x) when V1^2 <= V2.
        Equals var with all weights 1. */
    static float pdvar (const float* w, const float* x, int n);
    /** Mean absolute deviation from the reference value r. */
    static float aad (const float* x, int n, float r);
    /** Median by linear-time selection on a scratch copy; even n averages the two middle values. */
    static float median (const float* x, int n);
    /** Median absolute deviation from the median, without a scale factor. */
    static float mad (const float* x, int n);
    /** p-quantile interpolating between order statistics, the k-th (1-based) placed at
        p = (k - 1/2)/n; the extremes outside. NaN for a NaN p. */
    static float quantile (const float* x, float p, int n);
    /** Geometric mean; 0 when any value is zero or negative. */
    static float gmean (const float* x, int n);
    /** Harmonic mean; 0 when any value is below the smallest normal float (or NaN). */
    static float hmean (const float* x, int n);
    /** Covariance, divisor n. */
    static float cov (const float* x, const float* y, int n);
    /** Pearson correlation; 0 when either series is constant. */
    static float cpears (const float* x, const float* y, int n);
    /** Spearman rank correlation; ties get distinct consecutive ranks in the order the sort leaves
        them. */
    static float cspear (const float* x, const float* y, int n);
    /** Kendall rank correlation over all pairs, O(n^2); a pair tied in one variable counts +1 or -1
        by the sign of its zero product. */
    static float ckend (const float* x, const float* y, int n);
    /** Adds the counts of x in nbins equal bins over [lo, hi] to bins (hi itself goes into the top
        bin) and returns the number of values outside, NaN included. hi != lo, nbins >= 1. */
    static int histogram (const float* x, int* bins, int n, int nbins, float lo, float hi);
    /** Quantile-quantile pairs: sorts y ascending and fills x with the normal quantiles at the
        plotting positions (i + 5/8)/(n + 1/4) when normal is true, or sorts x ascending as well.
        The positions are never rounded to float (the upper half mirrors the lower one), so every
        quantile, the far tails included, is good to float precision and x[n-1-i] = -x[i]. */
    static void qqpairs (float* x, float* y, int n, bool normal);
    /** Robust scores s[i] = |x[i] - median| / (5.18 k MAD) - 1 (s may be x) and the number of
        positive ones; all -1 and a count of 0 when the MAD is 0. */
    static int outliers (float* s, const float* x, int n, float k);
    ///@}

    //==============================================================================
    /** @name Statistical tests and the normal distribution
        One-sided tests take the upper tail; two-sided tests double the smaller tail. Variances are
        sample variances (divisor n - 1). Pairs come back as cpx, first value in re. */
    ///@{

    /** Student's t test, one sample against the mean ref (size2 <= 0) or two samples with pooled
        variance against the difference ref = mean1 - mean2. Returns (p, d) with d the effect size
        in standard deviations; the t statistic goes to *t when t is not null. Sizes below 2 count
        as 2 and variances below the smallest normal float as that value. */
    static cpx ttest (float ref, int size1, float mean1, float variance1, bool onesided, int size2, float mean2,
                      float variance2, float* t);
    /** F test of two variances, or (size2 <= 0) the chi-square test of variance1 against the
        hypothesised variance2. Returns p. */
    static float ftest (float variance1, int size1, float variance2, int size2, bool onesided);
    /** Levene's test of equal spread for two samples, centred on each sample's mean or median:
        ttest on the absolute deviations. Returns (p, d); NaN for an empty sample. */
    static cpx levtest (const float* x, int size1, const float* y, int size2, bool onesided, bool bymedian);
    /** Pearson's chi-square goodness of fit with n - k degrees of freedom (at least 1); e is
        rescaled in place to the observed total. Returns (p, chi-square). Expected counts > 0. */
    static cpx chi2test (const float* o, float* e, int n, int k, bool yates);
    /** Exact binomial test of k successes in n trials with success probability p. */
    static float binomtest (float p, int k, int n, bool onesided);
    /** Grubbs' test for one outlier, Bonferroni-adjusted two-sided (not limited to 1). The index of
        the value farthest from the mean goes to *idx; ms, when given, supplies mean and variance.
        An extreme value that holds all the variance gives 0, a sample without any deviation 1. */
    static float grubbs (const float* x, int n, int* idx, const float* ms);
    /** P(X <= x) and P(X > x) for X normal; sigma <= 0 is a point mass at mu (0.5 at mu). */
    static float cdfn (float x, float mu, float sigma);
    static float cdfcn (float x, float mu, float sigma);
    /** Central interval holding the fraction conf of a normal distribution: (lower, upper). The
        half width is the quantile at the upper tail (1 - conf)/2, formed in double from the float
        conf, so it holds float precision for conf as close to 1 as a float goes. */
    static cpx civn (float mu, float sigma, float conf);
    ///@}

    //==============================================================================
    /** @name Linear regression and polynomial fit
        Both solve the normal equations with minvmulm and overwrite the response y with the
        residuals; a singular system gives zero coefficients (and residuals equal to y). */
    ///@{

    /** Fits y to m predictors (x holds them one after another, n values each) plus an intercept:
        b[0] the intercept, b[j + 1] for predictor j (k = m + 1 values). Returns (R^2, -ln(1 - R^2)
        - 2k/n); a constant response gives (1, 87.33655). Optional outputs: stats = (p, F) of the
        overall F test, (1, 0) when there is no predictor or no residual degree of freedom; se = the
        k standard errors (0 without residual freedom); cache = k x k normal matrix X^T X (floats),
        reused while cache[0] > 0 (clear it when the predictors change).
        The fit is solved in double on the predictors centred on their means, and the residuals are
        formed from the double coefficients, so predictors far from 0 (x = 1e5 + i) fit as well as
        centred ones. A fit from a cached matrix is solved from those floats instead: it is as good
        as the float X^T X allows, which for predictors far from 0 is much less. */
    static cpx linreg (float* b, const float* x, float* y, int n, int m, float* stats, float* se, float* cache);
    /** Weighted least-squares polynomial a[0..order] (lowest power first) through (x, y); w may be
        null for equal weights. The fit is made in double in the Chebyshev polynomials of the
        abscissa centred on the middle of its range and scaled into [-1, 1], and only the result is
        expanded into powers of x, so abscissae far from 0 fit as well as centred ones. The
        residuals are those of the double fit; evaluating the float coefficients far from 0 can
        differ from them by the rounding of the coefficients times the cancellation of the power
        series there. Fewer distinct abscissae than order + 1 give zero coefficients (y unchanged). */
    static void polyfit (float* a, int order, int n, const float* x, float* y, const float* w);
    ///@}
};
} // namespace sigdsp
