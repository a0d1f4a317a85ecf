#pragma once

/** Single-precision FFT engine for four-float SIMD registers, with a plain C interface.

    Aims:
    - Real and complex transforms, forward and backward, unnormalised: a forward transform followed
      by a backward one multiplies the data by N.
    - The spectrum comes either in the canonical order or in a SIMD-friendly internal order that
      skips the final permutation; spectra in the internal order can be convolved directly.
    - Each transform runs FFTPACK-style radix passes (2, 3, 4, 5) on the four decimated sequences
      x[4k + j] at once, one per SIMD lane, then a radix-4 step merges the four lane spectra.

    Notes:
    - A vector is four floats. Every buffer given to a transform, the reorder or the convolution
      must start on a 16-byte boundary; the engine's own allocations start on 64-byte boundaries.
    - A setup is read-only after creation: any number of threads may transform with it at once,
      each with its own buffers. Transforms never lock and never allocate, as long as a work buffer
      is passed for data above SIMDFFT_MAX_STACK_SCRATCH_BYTES (see simdfft_transform).
    - SSE on x86-64; a portable scalar build of the same passes elsewhere, or when
      QRV_SIMDFFT_FORCE_SCALAR is defined.
*/

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Transform kinds: any kind other than SIMDFFT_REAL is complex. */
enum { SIMDFFT_REAL = 0, SIMDFFT_COMPLEX = 1 };

/** Directions. */
enum { SIMDFFT_FORWARD = 0, SIMDFFT_BACKWARD = 1 };

/** Largest scratch, in bytes, that a transform called without a work buffer takes from the stack
    (real transforms up to 32768 points, complex ones up to 16384). Beyond it the scratch comes from
    the heap, so callers of larger transforms pass their own work buffer. */
enum { SIMDFFT_MAX_STACK_SCRATCH_BYTES = 128 * 1024 };

/** The precomputed tables of one transform size and kind. Created by simdfft_new_setup, read-only
    afterwards, destroyed by simdfft_destroy_setup. */
typedef struct simdfft_setup
{
    int size;               /**< N, the number of points. */
    int vector_pairs;       /**< (N/2 real, N complex) / 4: complex vectors of one transform. */
    int factors[15];        /**< [0] N/4, the lane length; [1] the radix count; then the radices. */
    int kind;               /**< SIMDFFT_REAL or SIMDFFT_COMPLEX. */
    float* data;            /**< 2 * vector_pairs vectors holding both twiddle tables. */
    float* finalize_twiddles; /**< Twiddles of the radix-4 merge of the four lanes. */
    float* stage_twiddles;  /**< Twiddles of the lane passes. */
} simdfft_setup;

/** Creates the setup of an N-point transform of the given kind, or returns null when the size is
    out of range: N must be a positive multiple of 32 (real) or 16 (complex) and N/4 a product of
    at most 13 radices 2, 3, 4 and 5. Also null when an allocation fails. Allocates. */
simdfft_setup* simdfft_new_setup (int N, int kind);

/** Frees the tables and the record; null is ignored. */
void simdfft_destroy_setup (simdfft_setup* setup);

/** One transform, with the spectrum side (forward output, backward input) in the internal order.
    Input and output may be the same array. The work buffer holds as many floats as the data (N
    real, 2N complex); null takes the scratch from the stack (or, above
    SIMDFFT_MAX_STACK_SCRATCH_BYTES, from the heap, and leaves the output untouched when that
    allocation fails). */
void simdfft_transform (const simdfft_setup* setup, const float* input, float* output, float* work,
                        int direction);

/** The same with the spectrum side in the canonical order:
    - real, N floats: [0] Re X[0], [1] Re X[N/2], then Re X[k], Im X[k] at [2k], [2k + 1];
    - complex, 2N floats: Re X[k], Im X[k] at [2k], [2k + 1]. */
void simdfft_transform_ordered (const simdfft_setup* setup, const float* input, float* output,
                                float* work, int direction);

/** Permutes a spectrum between the two orders: SIMDFFT_FORWARD turns the internal order into the
    canonical one, SIMDFFT_BACKWARD the reverse. Input and output must be different arrays. */
void simdfft_zreorder (const simdfft_setup* setup, const float* input, float* output, int direction);

/** ab += a * b * scaling, bin by bin, on spectra in the internal order. */
void simdfft_zconvolve_accumulate (const simdfft_setup* setup, const float* a, const float* b,
                                   float* ab, float scaling);

/** Allocates a block that starts on a 64-byte boundary, or returns null. */
void* simdfft_aligned_malloc (size_t numBytes);

/** Frees a block of simdfft_aligned_malloc; null is ignored. */
void simdfft_aligned_free (void* block);

/** The number of floats per vector: 4. */
int simdfft_simd_size (void);

/** Prints the results of the SIMD primitives on fixed test vectors to the standard output. */
void simdfft_validate_simd (void);

#ifdef __cplusplus
}
#endif
