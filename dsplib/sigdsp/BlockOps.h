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
        plotting positions (i + 5/8)/(n + 1/4) when normal is true, or sorts x ascending as well. */
    static void qqpairs (float* x, float* y, int n, bool normal);
    /** Robust scores s[i] = |x[i] - median| / (5.18 k MAD) - 1 (s may be x) and the number of
        positive ones; all -1 and a count of 0 when the MAD is 0. */
    static int outliers (float* s, const float* x, int n, float k);
    ///@}
};
} // namespace sigdsp
