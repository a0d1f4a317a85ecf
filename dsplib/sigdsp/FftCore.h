#pragma once

#include "dsplib/sigdsp_export.h"

/** FFT core of the DSP library: in-place complex, real, cosine and sine transforms.

    Aims:
    - Transform caller-owned arrays in place, with no work area, no index or twiddle tables and no
      allocation; twiddle factors come from one sine/cosine evaluation per twiddle block and a
      recurrence inside it.
    - One structure for float and double: every routine is an overload pair.

    Notes:
    - n always counts array elements (values), not complex points. Complex data is interleaved:
      point p lies in elements 2p (real) and 2p + 1 (imaginary).
    - The complex transform is a split-radix decimation in frequency followed by a bit-reversal
      permutation. Blocks of "type 1" finish as a plain DFT of their contents, blocks of "type 2"
      as the odd bins of the twice-as-long DFT (their twiddles deferred to the block's own first
      stage); both end in bit-reversed order.
    - `sign` >= 0 selects the positive exponent e^(+2 pi i jk/N), a negative `sign` the negative
      one. No routine scales: a forward and a backward call multiply by N (complex) or n/2 (real).
    - Packed cosine/sine spectrum of `fft_real` (n real values): element 0 = R[0], element 1 =
      R[n/2], elements 2k, 2k + 1 = R[k], I[k] with R[k] = sum a[j] cos(2 pi jk/n) and
      I[k] = sum a[j] sin(2 pi jk/n).
    - Sizes are powers of two. A call outside a routine's size rule asserts in debug builds and
      returns without touching the array. Every routine is reentrant.
*/
namespace sigdsp
{
//==============================================================================
// Transforms

/** Complex DFT of n/2 points in place, natural order in and out. n = 2N, N a power of two. */
SIGDSP_API void fft_cplx (int n, int sign, double* a);
SIGDSP_API void fft_cplx (int n, int sign, float* a);

/** Real DFT of n values (n a power of two, n >= 2): the packed cosine/sine spectrum out for
    sign >= 0; for sign < 0 a packed spectrum in and n/2 times the signal out. */
SIGDSP_API void fft_real (int n, int sign, double* a);
SIGDSP_API void fft_real (int n, int sign, float* a);

/** Cosine transform of n values: sign >= 0 gives C[k] = sum a[j] cos(pi j (k + 1/2) / n)
    (DCT-III), sign < 0 gives C[k] = sum a[j] cos(pi (j + 1/2) k / n) (DCT-II). */
SIGDSP_API void fft_dct (int n, int sign, double* a);
SIGDSP_API void fft_dct (int n, int sign, float* a);

/** Sine transform of n values, element 0 standing for index n: sign >= 0 gives DST-III with the
    coefficient of index n taken from element 0, sign < 0 gives DST-II for k = 1..n with S[n] in
    element 0. */
SIGDSP_API void fft_dst (int n, int sign, double* a);
SIGDSP_API void fft_dst (int n, int sign, float* a);

/** DCT-I of the n + 1 values a[0..n]: C[k] = sum_{j=0..n} a[j] cos(pi j k / n). */
SIGDSP_API void fft_dct_even (int n, double* a);
SIGDSP_API void fft_dct_even (int n, float* a);

/** DST-I of the n - 1 values a[1..n-1]: S[k] = sum a[j] sin(pi j k / n); a[0] becomes 0. */
SIGDSP_API void fft_dst_odd (int n, double* a);
SIGDSP_API void fft_dst_odd (int n, float* a);

//==============================================================================
// Complex stages, kernels and permutations (the building blocks of the transforms above)

/** Positive-exponent complex transform, natural order out. */
SIGDSP_API void cplx_fwd_sub (int n, double* a);
SIGDSP_API void cplx_fwd_sub (int n, float* a);

/** Negative-exponent complex transform, natural order out. */
SIGDSP_API void cplx_bwd_sub (int n, double* a);
SIGDSP_API void cplx_bwd_sub (int n, float* a);

/** Turns the n/2-point complex transform of packed real data into the real spectrum. */
SIGDSP_API void real_fwd_sub (int n, double* a);
SIGDSP_API void real_fwd_sub (int n, float* a);

/** Pre-processing of the inverse real transform (conjugate twiddles). */
SIGDSP_API void real_bwd_sub (int n, double* a);
SIGDSP_API void real_bwd_sub (int n, float* a);

/** Type-1 stage on the block a[0..n), n >= 64. */
SIGDSP_API void cplx_mid1 (int n, double* a);
SIGDSP_API void cplx_mid1 (int n, float* a);

/** Type-2 stage on the block a[0..n), n >= 64. */
SIGDSP_API void cplx_mid2 (int n, double* a);
SIGDSP_API void cplx_mid2 (int n, float* a);

/** First stage of the negative-exponent transform: a type-1 stage on the conjugated points. */
SIGDSP_API void cplx_bwd_first (int n, double* a);
SIGDSP_API void cplx_bwd_first (int n, float* a);

/** Depth-first processing of everything below the first stage, n > 512. */
SIGDSP_API void cplx_rec4 (int n, double* a);
SIGDSP_API void cplx_rec4 (int n, float* a);

/** Applies the pending stages of the leaf block of m elements (256 or 512) ending at element j,
    the k-th leaf counted from the end; returns its type flag (1 = type 1, 0 = type 2), or -1 for
    arguments outside the contract. */
SIGDSP_API int cplx_tree (int m, int j, int k, double* a);
SIGDSP_API int cplx_tree (int m, int j, int k, float* a);

/** Finishes a leaf block of n = 256 or 512 elements whose own stage is done; t is its type. */
SIGDSP_API void cplx_leaf (int n, int t, double* a);
SIGDSP_API void cplx_leaf (int n, int t, float* a);

/** Finishes a block of n = 64 or 128 elements whose own type-1 stage is done. */
SIGDSP_API void cplx_fwdx41 (int n, double* a);
SIGDSP_API void cplx_fwdx41 (int n, float* a);

/** Complete 16-point transforms of a type-1 / type-2 block (32 elements), bit-reversed out. */
SIGDSP_API void cplx_fwd161 (double* a);
SIGDSP_API void cplx_fwd161 (float* a);
SIGDSP_API void cplx_fwd162 (double* a);
SIGDSP_API void cplx_fwd162 (float* a);

/** Complete 8-point transforms of a type-1 / type-2 block (16 elements), bit-reversed out. */
SIGDSP_API void cplx_fwd081 (double* a);
SIGDSP_API void cplx_fwd081 (float* a);
SIGDSP_API void cplx_fwd082 (double* a);
SIGDSP_API void cplx_fwd082 (float* a);

/** 4-point transform with positive / negative exponent, natural order out. */
SIGDSP_API void cplx_fwd040 (double* a);
SIGDSP_API void cplx_fwd040 (float* a);
SIGDSP_API void cplx_bwd040 (double* a);
SIGDSP_API void cplx_bwd040 (float* a);

/** 2-point transform (z0 + z1, z0 - z1). */
SIGDSP_API void cplx_x020 (double* a);
SIGDSP_API void cplx_x020 (float* a);

/** Bit-reversal permutation of n/2 complex points; the _conj form also conjugates every point. */
SIGDSP_API void bitrev2 (int n, double* a);
SIGDSP_API void bitrev2 (int n, float* a);
SIGDSP_API void bitrev2_conj (int n, double* a);
SIGDSP_API void bitrev2_conj (int n, float* a);

/** Bit-reversal permutation of 16 / 8 complex points. */
SIGDSP_API void bitrev216 (double* a);
SIGDSP_API void bitrev216 (float* a);
SIGDSP_API void bitrev208 (double* a);
SIGDSP_API void bitrev208 (float* a);

/** Position k receives the point at the bit reverse of (N - k) mod N, N = 16 / 8. */
SIGDSP_API void bitrev216_neg (double* a);
SIGDSP_API void bitrev216_neg (float* a);
SIGDSP_API void bitrev208_neg (double* a);
SIGDSP_API void bitrev208_neg (float* a);

//==============================================================================
// Cosine and sine transform building blocks

/** Pairwise rotation of fft_dct, n >= 8. */
SIGDSP_API void dct_sub (int n, double* a);
SIGDSP_API void dct_sub (int n, float* a);

/** The rotation of fft_dct for n = 2 and 4, with constant factors. */
SIGDSP_API void dct_sub4 (int n, double* a);
SIGDSP_API void dct_sub4 (int n, float* a);

/** Pairwise rotation of fft_dst, n >= 8. */
SIGDSP_API void dst_sub (int n, double* a);
SIGDSP_API void dst_sub (int n, float* a);

/** The rotation of fft_dst for n = 2 and 4. */
SIGDSP_API void dst_sub4 (int n, double* a);
SIGDSP_API void dst_sub4 (int n, float* a);

/** Bit-reversal permutation of n real values. */
SIGDSP_API void bitrev1 (int n, double* a);
SIGDSP_API void bitrev1 (int n, float* a);
} // namespace sigdsp
