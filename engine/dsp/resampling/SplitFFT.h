#pragma once

/** The real discrete Fourier transform of the resampler: a complex FFT of half the length (bit
    reversal, then radix-2 and fused radix-4 decimation-in-time passes) wrapped in the usual
    split of a real signal into even and odd samples.

    Spectrum layout of n points: a[0] is bin 0, a[1] is bin n/2 (both real), a[2k] and a[2k+1] the
    real and imaginary parts of bin k for 0 < k < n/2, with X[k] = sum of x[j]·exp(-2πi·jk/n).
    The backward transform turns that layout into n/2 times the signal, so a forward then
    backward pass scales by n/2.

    Work tables: `ip` holds ceil(2 + sqrt(n/2)) ints (ip[0] is 0 until the tables are built, then
    n; ip[1] is half the bit count of the bit reversal; a reversal table follows), `w` holds n/2
    doubles (the complex twiddles of the half-length FFT, then a quarter-wave cosine table). The
    tables are built by the first call for a length. */
namespace resamp::splitfft
{
    /** Transforms the n real values in `a` in place (n a power of two, at least 2): sign 1 forward,
        sign -1 backward. */
    void fft_real (int n, int sign, double* a, int* ip, double* w);

    /** Puts the n/2 complex values of `a` (n doubles, interleaved) into bit-reversed order. */
    void bitrev2 (int n, int* ip, double* a);

    /** Forward complex FFT (exp(-...)) of the n/2 bit-reversed complex values of `a`. */
    void cplx_fwd_sub (int n, double* a, const double* w);

    /** Backward complex FFT (exp(+...)), unscaled, of the n/2 bit-reversed complex values of `a`. */
    void cplx_bwd_sub (int n, double* a, const double* w);

    /** The first pass: radix-4 butterflies without twiddles when the complex length is an even
        power of two, radix-2 ones otherwise. */
    void cplx_first (int n, double* a, bool forward);

    /** One fused radix-4 pass over groups of 4·l complex values with twiddles. */
    void cplx_mid (int n, int l, double* a, const double* w, bool forward);

    /** The number of ints of the `ip` table for n points. */
    int getIntTableSize (int n) noexcept;
}
