/*
 * Runs the block transforms of BlockOps in place on the caller's buffer. Each public float or
 * double overload forwards to one template, which checks the size, reorders or weights the data
 * where needed, calls a core routine and, for an inverse, applies the scale factor before or after
 * it. A size that fails the check leaves the buffer untouched. The Goertzel and Haar routines do
 * their own arithmetic without the core. No state is kept between calls.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/FftCore.h"
#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The transform front-ends: the core's positive-exponent, unscaled routines turned into the
// library's convention (negative exponent forward, inverse scaled), plus goertzel and the Haar pair.
namespace sigdsp
{
namespace
{
using contract::holds;
using contract::isPowerOfTwo;
using contract::isPowerOfTwoIn;

constexpr double twoPi = 6.283185307179586476925;

/** Largest complex count whose 2n interleaved values still index with an int. */
constexpr int maxComplexCount = 1 << 29;

// The packed real spectrum needs two slots for its purely real coefficients, hence the minimum of
// 2.
inline bool realSizeOk (int n) noexcept
{
    return holds (isPowerOfTwoIn (n, 2));
}

template <typename T>
void scale (T* d, int count, T factor) noexcept
{
    for (int i = 0; i < count; ++i)
        d[i] *= factor;
}

/** The core's sine sums carry a plus sign; the packed real spectrum uses the negative exponent. */
template <typename T>
void negateImaginaryParts (T* d, int n) noexcept
{
    // Starts at 3 because d[1] holds the real coefficient at n/2, not an imaginary part; for n = 2
    // nothing is negated.
    for (int i = 3; i < n; i += 2)
        d[i] = -d[i];
}

template <typename T>
void fftImpl (T* d, int n) noexcept
{
    // n counts complex points while the core counts array elements, so d must hold 2n values.
    if (holds (isPowerOfTwoIn (n, 1, maxComplexCount)))
        fft_cplx (2 * n, -1, d);
}

template <typename T>
void ifftImpl (T* d, int n) noexcept
{
    if (! holds (isPowerOfTwoIn (n, 1, maxComplexCount)))
        return;
    fft_cplx (2 * n, 1, d);
    // n is a power of two, so 1/n is exact in either precision.
    scale (d, 2 * n, T (1) / T (n));
}

template <typename T>
void realfftImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    fft_real (n, 1, d);
    negateImaginaryParts (d, n);
}

template <typename T>
void realifftImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    // The core's real inverse returns n/2 times the signal, hence 2/n. With n = 2, the spectrum
    // {3, -1} is scaled by 1 and the core turns it back into {1, 2}.
    scale (d, n, T (2) / T (n));
    negateImaginaryParts (d, n);
    fft_real (n, -1, d);
}

template <typename T>
void realsymfftImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    // Works on n + 1 values, d[0] to d[n]. Interior points count twice and the two ends once, as
    // in an even sequence of period 2n.
    for (int i = 1; i < n; ++i)
        d[i] += d[i];
    fft_dct_even (n, d);
}

template <typename T>
void realsymifftImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    // Halving the ends gives the same relative weights as the forward doubling, but half as large,
    // so the final factor is 1/n and not 2/n.
    d[0] *= T (0.5);
    d[n] *= T (0.5);
    fft_dct_even (n, d);
    scale (d, n + 1, T (1) / T (n));
}

template <typename T>
void dctImpl (T* d, int n) noexcept
{
    if (realSizeOk (n))
        fft_dct (n, -1, d);
}

template <typename T>
void idctImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    // The zero-frequency term enters the inverse cosine sum at half weight, which goes with the
    // 2/n scale below.
    d[0] *= T (0.5);
    fft_dct (n, 1, d);
    scale (d, n, T (2) / T (n));
}

/** The core leaves S[n] in element 0; rotate it to the end for the natural order S[1..n]. */
template <typename T>
void dstImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    fft_dst (n, -1, d);
    const T last = d[0];
    for (int i = 1; i < n; ++i)
        d[i - 1] = d[i];
    d[n - 1] = last;
}

template <typename T>
void idstImpl (T* d, int n) noexcept
{
    if (! realSizeOk (n))
        return;
    // Undoes the rotation of dstImpl: S[n] is saved first because the shift overwrites its slot,
    // and the shift runs downwards so each value is read before it is replaced. S[n] then goes to
    // element 0 at half weight.
    const T last = d[n - 1];
    for (int i = n - 1; i > 0; --i)
        d[i] = d[i - 1];
    d[0] = last * T (0.5);
    fft_dst (n, 1, d);
    scale (d, n, T (2) / T (n));
}

constexpr float haarScale = 0.70710677f; // the float nearest to sqrt(1/2)
} // namespace

//==============================================================================
void BlockOps::fft (float* d, int n) { fftImpl (d, n); }
void BlockOps::fft (double* d, int n) { fftImpl (d, n); }
void BlockOps::ifft (float* d, int n) { ifftImpl (d, n); }
void BlockOps::ifft (double* d, int n) { ifftImpl (d, n); }
void BlockOps::realfft (float* d, int n) { realfftImpl (d, n); }
void BlockOps::realfft (double* d, int n) { realfftImpl (d, n); }
void BlockOps::realifft (float* d, int n) { realifftImpl (d, n); }
void BlockOps::realifft (double* d, int n) { realifftImpl (d, n); }
void BlockOps::realsymfft (float* d, int n) { realsymfftImpl (d, n); }
void BlockOps::realsymfft (double* d, int n) { realsymfftImpl (d, n); }
void BlockOps::realsymifft (float* d, int n) { realsymifftImpl (d, n); }
void BlockOps::realsymifft (double* d, int n) { realsymifftImpl (d, n); }
void BlockOps::dct (float* d, int n) { dctImpl (d, n); }
void BlockOps::dct (double* d, int n) { dctImpl (d, n); }
void BlockOps::idct (float* d, int n) { idctImpl (d, n); }
void BlockOps::idct (double* d, int n) { idctImpl (d, n); }
void BlockOps::dst (float* d, int n) { dstImpl (d, n); }
void BlockOps::dst (double* d, int n) { dstImpl (d, n); }
void BlockOps::idst (float* d, int n) { idstImpl (d, n); }
void BlockOps::idst (double* d, int n) { idstImpl (d, n); }

// Both bodies are empty, so calling or omitting this pair has no effect on the transforms.
void BlockOps::PrepareTransforms() {}
void BlockOps::UnPrepareTransforms() {}

//==============================================================================
cpx BlockOps::goertzel (const float* d, int n, int k)
{
    if (! holds (n >= 1))
        return {};

    // k is used only through the angle, so values outside 0..n-1 alias to k mod n, up to rounding.
    const double omega = twoPi * double (k) / double (n);
    const double q = 2.0 * std::cos (omega);
    double s1 = 0.0, s2 = 0.0;
    for (int j = 0; j < n; ++j)
    {
        // Second-order recurrence, kept in double because rounding errors build up over the n
        // steps.
        const double s0 = double (d[j]) + q * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Equals e^(i omega) s1 - s2, which is the negative-exponent sum because omega n is a whole
    // number of turns. For d = {0, 1, 0, 0} and k = 1 the loop ends with s1 = -1, s2 = 0, giving
    // -i.
    return { float (0.5 * q * s1 - s2), float (std::sin (omega) * s1) };
}

//==============================================================================
// Haar pair. The detail coefficient is the even-indexed value minus the odd-indexed one at every
// level; the approximations of a level overwrite the front of the scratch copy as they are formed.

void BlockOps::hwt (float* d, int n)
{
    // A single value is its own transform, so sizes below 2 return before the contract check.
    if (n < 2 || ! holds (isPowerOfTwo (n)))
        return;

    constexpr float s = haarScale;
    const std::unique_ptr<float[]> t (new float[size_t (n)]);
    std::copy (d, d + n, t.get());

    int m = n;
    while (m >= 8)
    {
        const int h = m / 2;
        for (int i = 0; i < h; ++i)
        {
            // Reading from t lets d[h + i] be written at once; in d itself that would destroy
            // samples still to be read. Writing t[i] is harmless, since pairs up to i have been
            // read.
            const float even = t[size_t (2 * i)], odd = t[size_t (2 * i + 1)];
            d[h + i] = (even - odd) * s;
            t[size_t (i)] = (even + odd) * s;
        }
        m = h;
    }

    // m is now 4, or 2 when n was 2. For {1, 2, 3, 4} the last two levels give {5, -2, -s, -s}, up
    // to rounding.
    float a0 = t[0], a1 = t[1];
    if (m == 4)
    {
        a0 = (t[0] + t[1]) * s;
        a1 = (t[2] + t[3]) * s;
        d[2] = (t[0] - t[1]) * s;
        d[3] = (t[2] - t[3]) * s;
    }
    d[0] = (a0 + a1) * s;
    d[1] = (a0 - a1) * s;
}

void BlockOps::ihwt (float* d, int n)
{
    if (n < 2 || ! holds (isPowerOfTwo (n)))
        return;

    constexpr float s = haarScale;
    const std::unique_ptr<float[]> t (new float[size_t (n)]);
    std::copy (d, d + n, t.get());

    d[0] = (t[0] + t[1]) * s;
    d[1] = (t[0] - t[1]) * s;
    if (n < 3)
        return;

    // Both values are copied because the next two writes replace them.
    const float y0 = d[0], y1 = d[1];
    d[0] = (y0 + t[2]) * s;
    d[1] = (y0 - t[2]) * s;
    d[2] = (y1 + t[3]) * s;
    d[3] = (y1 - t[3]) * s;

    // Descending, so each approximation d[k] is read before places 2k and 2k + 1 are written.
    for (int m = 4; m < n; m *= 2)
    {
        for (int k = m - 1; k >= 0; --k)
        {
            // The detail must come from t: in d, slot m + k may already hold a rebuilt sample.
            // With m = 4, k = 3 writes d[6] and d[7], and k = 2 then needs the detail from slot 6.
            const float approximation = d[k], detail = t[size_t (m + k)];
            d[2 * k + 1] = (approximation - detail) * s;
            d[2 * k] = (detail + approximation) * s;
        }
    }
}
} // namespace sigdsp
