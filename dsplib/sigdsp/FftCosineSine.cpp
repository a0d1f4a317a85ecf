/*
 * Computes DCT-II/III, DST-II/III, DCT-I and DST-I in place. Exported overloads pass a size check
 * and then enter templates shared by float and double. For sign >= 0 the array is rotated
 * pairwise, run through the real FFT and unpacked by sums and differences; for sign < 0 the
 * mirrored steps run in the opposite order. The type-I transforms feed blocks of n/2, n/4, down to
 * 2 values through the sign >= 0 path and finish with one bit-reversal. Nothing is kept between
 * calls.
 */
#include "dsplib/sigdsp/FftCore.h"

#include "dsplib/sigdsp/FftConstants.h"
#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Cosine and sine transforms reduced to the real FFT between a butterfly pass and a pairwise
// rotation; the DCT-I and DST-I halve the problem repeatedly, keeping the pending half in the upper
// half of the caller's array.
namespace sigdsp
{
namespace
{
using fftdetail::Constants;
using fftdetail::angleStep;
using contract::holds;
using contract::isPowerOfTwoIn;

// A larger block saves sine and cosine calls but lets the recurrence gather more rounding error.
// For n = 1024 the positions end at 511, so blocks start at 0, 128, 256 and 384.
constexpr int rotationTwiddleBlock = 128;

/** Factors of the n = 4 rotation: C1 = cos(pi/4) sin(pi/8), S1 = cos(pi/4) cos(pi/8). The float
    values are the single-precision products of the single-precision constants. */
template <typename T>
struct Rotation4
{
    // These equal Cq and Sq for n = 4, q = 1, where x = pi/8: (0.9239 - 0.3827)/2 = 0.2706 and
    // (0.9239 + 0.3827)/2 = 0.6533.
    static constexpr T c1 = Constants<T>::cos4 * Constants<T>::sin8;
    static constexpr T s1 = Constants<T>::cos4 * Constants<T>::cos8;
};

template <>
struct Rotation4<double>
{
    static constexpr double c1 = 0.2705980500730985;
    static constexpr double s1 = 0.6532814824381883;
};

/** Calls pair(q, Cq, Sq) for q = 1..n/2 - 1, where Cq = (cos x - sin x)/2, Sq = (cos x + sin x)/2,
    x = pi q / (2n). Cq + i Sq advances by the two-term recurrence, re-seeded every 128 positions. */
template <typename T, typename PairFn>
inline void forEachRotationPair (int n, PairFn&& pair) noexcept
{
    const int half = n / 2;
    const T delta = angleStep<T> (fftdetail::pi / 2, n);
    const T sd = std::sin (delta), cd = std::cos (delta);
    const T twoSin = sd + sd;
    const T h = T (0.5);

    for (int q0 = 0; q0 < half - 1; q0 += rotationTwiddleBlock)
    {
        T cr0 = h, ci0 = h;
        if (q0 > 0)
        {
            const T angle = T (q0) * delta;
            const T c = std::cos (angle), s = std::sin (angle);
            cr0 = h * (c - s);
            ci0 = h * (c + s);
        }
        T cr1 = cr0 * cd - ci0 * sd;
        T ci1 = cr0 * sd + ci0 * cd;
        // Position 0 is skipped because its partner would be a[n], past the last value; later
        // blocks must hand out their seed position here, as the inner loop starts one further on.
        if (q0 > 0)
            pair (q0, cr0, ci0);

        const int end = std::min (q0 + rotationTwiddleBlock, half);
        for (int q = q0 + 1; q < end; ++q)
        {
            pair (q, cr1, ci1);
            // With W[q] = Cq + i Sq this is W[q+1] = W[q-1] + 2i sin(delta) W[q]. Both parts are
            // formed before the shift below overwrites the old pair.
            const T nextR = cr0 - twoSin * ci1;
            const T nextI = ci0 + twoSin * cr1;
            cr0 = cr1;
            ci0 = ci1;
            cr1 = nextR;
            ci1 = nextI;
        }
    }
}

// Each pair is multiplied by the symmetric matrix (c, s; s, -c). Since c^2 + s^2 = 1/2, applying
// it twice just halves the pair, which is why one rotation serves both directions. a[0] is left
// alone.
template <typename T>
void dctRotation (int n, T* a) noexcept
{
    forEachRotationPair<T> (n, [a, n] (int q, T c, T s) noexcept
    {
        const T lo = a[q], hi = a[n - q];
        a[q] = c * lo + s * hi;
        a[n - q] = s * lo - c * hi;
    });
    // The middle element is its own partner: at q = n/2, x = pi/4, so Cq = 0 and Sq = cos(pi/4).
    a[n / 2] *= Constants<T>::cos4;
}

template <typename T>
void dstRotation (int n, T* a) noexcept
{
    forEachRotationPair<T> (n, [a, n] (int q, T c, T s) noexcept
    {
        const T lo = a[q], hi = a[n - q];
        a[q] = s * hi - c * lo;
        a[n - q] = c * hi + s * lo;
    });
    a[n / 2] *= Constants<T>::cos4;
}

template <typename T>
void dctRotation4 (int n, T* a) noexcept
{
    if (n == 4)
    {
        const T lo = a[1], hi = a[3];
        a[1] = Rotation4<T>::c1 * lo + Rotation4<T>::s1 * hi;
        a[3] = Rotation4<T>::s1 * lo - Rotation4<T>::c1 * hi;
    }
    a[n / 2] *= Constants<T>::cos4;
}

template <typename T>
void dstRotation4 (int n, T* a) noexcept
{
    if (n == 4)
    {
        const T lo = a[1], hi = a[3];
        a[1] = Rotation4<T>::s1 * hi - Rotation4<T>::c1 * lo;
        a[3] = Rotation4<T>::c1 * hi + Rotation4<T>::s1 * lo;
    }
    a[n / 2] *= Constants<T>::cos4;
}

template <typename T>
void rotateForDct (int n, T* a) noexcept
{
    if (n >= 8)
        dctRotation (n, a);
    else
        dctRotation4 (n, a);
}

template <typename T>
void rotateForDst (int n, T* a) noexcept
{
    if (n >= 8)
        dstRotation (n, a);
    else
        dstRotation4 (n, a);
}

/** The real FFT without its final (a0, a1) butterfly, which the callers fold into their own. */
template <typename T>
void realForward (int n, T* a) noexcept
{
    if (n >= 8)
    {
        cplx_fwd_sub (n, a);
        real_fwd_sub (n, a);
    }
    else if (n == 4)
    {
        // Two complex points already give the spectrum: bin 1 is (a0 - a2, a1 - a3), so no
        // real_fwd_sub is needed. For n = 2 the callers' butterfly is the whole transform.
        cplx_x020 (a);
    }
}

template <typename T>
void realBackward (int n, T* a) noexcept
{
    if (n >= 8)
    {
        real_bwd_sub (n, a);
        cplx_bwd_sub (n, a);
    }
    else if (n == 4)
    {
        cplx_x020 (a);
    }
}

// DCT-II followed by DCT-III returns n/2 times the input if a[0] is halved in between. For {1, 3},
// DCT-II gives {4, -1.414}; halving the 4 and applying DCT-III gives {1, 3}.
template <typename T>
void dctImpl (int n, int sign, T* a) noexcept
{
    if (sign >= 0)
    {
        rotateForDct (n, a);
        realForward (n, a);
        const T x = a[0] - a[1];
        a[0] += a[1];
        // Results move down one place, so j must ascend: a[j - 1] is overwritten only after the
        // previous step, or x, has used it.
        for (int j = 2; j < n; j += 2)
        {
            a[j - 1] = a[j] - a[j + 1];
            a[j] += a[j + 1];
        }
        a[n - 1] = x;
    }
    else
    {
        const T x = a[n - 1];
        // Results move up one place, so j must descend; a[n - 1] was saved in x because the first
        // step overwrites it.
        for (int j = n - 2; j >= 2; j -= 2)
        {
            a[j + 1] = a[j] - a[j - 1];
            a[j] += a[j - 1];
        }
        a[1] = a[0] - x;
        a[0] += x;
        realBackward (n, a);
        rotateForDct (n, a);
    }
}

// Same scheme as dctImpl with the signs of the sine kernel. For n = 2 and sign >= 0, {a0, a1}
// becomes {a0 + 0.7071 a1, 0.7071 a1 - a0}.
template <typename T>
void dstImpl (int n, int sign, T* a) noexcept
{
    if (sign >= 0)
    {
        rotateForDst (n, a);
        realForward (n, a);
        const T x = a[0] - a[1];
        a[0] += a[1];
        for (int j = 2; j < n; j += 2)
        {
            a[j - 1] = -a[j] - a[j + 1];
            a[j] -= a[j + 1];
        }
        a[n - 1] = -x;
    }
    else
    {
        const T x = a[n - 1];
        for (int j = n - 2; j >= 2; j -= 2)
        {
            a[j + 1] = -a[j] - a[j - 1];
            a[j] -= a[j - 1];
        }
        a[1] = a[0] + x;
        a[0] -= x;
        realBackward (n, a);
        rotateForDst (n, a);
    }
}

/** Bit reversal of n values; the reversed index j of an even i below n/2 serves up to four values. */
template <typename T>
void bitReverseValues (int n, T* a) noexcept
{
    if (n < 4)
        return;
    const int half = n / 2;
    int j = 0;
    for (int i = 0; i < half; i += 2)
    {
        // i and j are both even and below n/2, so the loop meets each such pair from both sides;
        // the test keeps it from being swapped back.
        if (i < j)
        {
            std::swap (a[i], a[j]);
            std::swap (a[i + half + 1], a[j + half + 1]);
        }
        // An odd index below n/2 maps to an even one at or above it, which the loop never visits
        // as i + 1, so no test is needed.
        std::swap (a[i + 1], a[j + half]);

        // Adds one to j from its top bit downwards. For n = 16, j runs 0, 4, 2, 6; bit 0 of j is
        // clear on entry, which ends the carry loop.
        int bit = n / 4;
        while ((j & bit) != 0)
        {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

// The differences in the lower half yield the odd bins through a DCT-III of half the size; the
// sums, stored mirrored in the upper half, form a DCT-I of half the size for the even bins. For n
// = 2, {1, 2, 3} becomes {6, -2, 2}.
template <typename T>
void dctEvenImpl (int n, T* a) noexcept
{
    int m = n / 2;
    for (int j = 0; j < m; ++j)
    {
        const T lo = a[j], hi = a[n - j];
        a[j] = lo - hi;
        a[n - j] = lo + hi;
    }
    // t carries the sum for index 0 through the passes, leaving a[n] free until the end.
    T t = a[n];

    while (m >= 2)
    {
        dctImpl (m, 1, a);
        // Finished bins are stored bit-reversed within their block so that the closing permutation
        // over n values restores natural order. For n = 8, a[4..7] receive bins 1, 5, 3, 7 and
        // a[2..3] bins 2, 6.
        if (m > 2)
            bitReverseValues (m, a);

        const int h = m / 2;
        const T x = a[m];
        a[m] = a[0];
        a[0] = t - x;
        t += x;

        for (int j = 1; j < h; ++j)
        {
            const int k = m - j;
            // All four values are read first, because finished bins move up into the very places
            // that hold the pending sums.
            const T w1 = a[m + k], w2 = a[m + j], w3 = a[j], w4 = a[k];
            a[m + j] = w3;
            a[m + k] = w4;
            a[j] = w1 - w2;
            a[k] = w1 + w2;
        }
        std::swap (a[h], a[m + h]);
        m = h;
    }

    const T x = a[1];
    a[1] = a[0];
    a[0] = t + x;
    a[n] = t - x;
    if (n > 2)
        bitReverseValues (n, a);
}

// Mirrors dctEvenImpl with sums and differences exchanged: here the sums yield the odd bins and
// the differences stay pending.
template <typename T>
void dstOddImpl (int n, T* a) noexcept
{
    int m = n / 2;
    for (int j = 1; j < m; ++j)
    {
        const T lo = a[j], hi = a[n - j];
        a[j] = lo + hi;
        a[n - j] = lo - hi;
    }
    // The unpaired middle value is the coefficient of index m, which dstImpl expects in element 0.
    a[0] = a[m];

    while (m >= 2)
    {
        dstImpl (m, 1, a);
        if (m > 2)
            bitReverseValues (m, a);

        const int h = m / 2;
        for (int j = 1; j < h; ++j)
        {
            const int k = m - j;
            const T w1 = a[m + k], w2 = a[m + j], w3 = a[j], w4 = a[k];
            a[m + j] = w3;
            a[m + k] = w4;
            a[j] = w1 + w2;
            a[k] = w1 - w2;
        }
        // The order matters: a[0] is saved to a[m] before it takes the next middle value from a[m
        // + h], whose place then receives the finished a[h].
        a[m] = a[0];
        a[0] = a[m + h];
        a[m + h] = a[h];
        m = h;
    }

    a[1] = a[0];
    a[0] = 0;
    if (n > 2)
        bitReverseValues (n, a);
}

//==============================================================================
// Size rules of the exported routines

inline bool transformSizeOk (int n) noexcept { return holds (isPowerOfTwoIn (n, 2)); }

template <typename T>
void dctChecked (int n, int sign, T* a) noexcept
{
    if (transformSizeOk (n))
        dctImpl (n, sign, a);
}

template <typename T>
void dstChecked (int n, int sign, T* a) noexcept
{
    if (transformSizeOk (n))
        dstImpl (n, sign, a);
}

template <typename T>
void dctEvenChecked (int n, T* a) noexcept
{
    // Only n is checked; the caller must supply n + 1 elements, as a[n] is read and written.
    if (transformSizeOk (n))
        dctEvenImpl (n, a);
}

template <typename T>
void dstOddChecked (int n, T* a) noexcept
{
    if (transformSizeOk (n))
        dstOddImpl (n, a);
}

template <typename T>
void dctRotationChecked (int n, T* a) noexcept
{
    if (holds (isPowerOfTwoIn (n, 8)))
        dctRotation (n, a);
}

template <typename T>
void dstRotationChecked (int n, T* a) noexcept
{
    if (holds (isPowerOfTwoIn (n, 8)))
        dstRotation (n, a);
}

template <typename T>
void dctRotation4Checked (int n, T* a) noexcept
{
    if (holds (n == 2 || n == 4))
        dctRotation4 (n, a);
}

template <typename T>
void dstRotation4Checked (int n, T* a) noexcept
{
    if (holds (n == 2 || n == 4))
        dstRotation4 (n, a);
}

template <typename T>
void bitReverseValuesChecked (int n, T* a) noexcept
{
    if (holds (isPowerOfTwoIn (n, 1)))
        bitReverseValues (n, a);
}
} // namespace

//==============================================================================
// Exported overloads

void fft_dct (int n, int sign, double* a) { dctChecked (n, sign, a); }
void fft_dct (int n, int sign, float* a) { dctChecked (n, sign, a); }
void fft_dst (int n, int sign, double* a) { dstChecked (n, sign, a); }
void fft_dst (int n, int sign, float* a) { dstChecked (n, sign, a); }
void fft_dct_even (int n, double* a) { dctEvenChecked (n, a); }
void fft_dct_even (int n, float* a) { dctEvenChecked (n, a); }
void fft_dst_odd (int n, double* a) { dstOddChecked (n, a); }
void fft_dst_odd (int n, float* a) { dstOddChecked (n, a); }

void dct_sub (int n, double* a) { dctRotationChecked (n, a); }
void dct_sub (int n, float* a) { dctRotationChecked (n, a); }
void dct_sub4 (int n, double* a) { dctRotation4Checked (n, a); }
void dct_sub4 (int n, float* a) { dctRotation4Checked (n, a); }
void dst_sub (int n, double* a) { dstRotationChecked (n, a); }
void dst_sub (int n, float* a) { dstRotationChecked (n, a); }
void dst_sub4 (int n, double* a) { dstRotation4Checked (n, a); }
void dst_sub4 (int n, float* a) { dstRotation4Checked (n, a); }
void bitrev1 (int n, double* a) { bitReverseValuesChecked (n, a); }
void bitrev1 (int n, float* a) { bitReverseValuesChecked (n, a); }
} // namespace sigdsp
