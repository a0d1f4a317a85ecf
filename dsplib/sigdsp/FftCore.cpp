#include "dsplib/sigdsp/FftCore.h"

#include "dsplib/sigdsp/FftConstants.h"
#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sigdsp
{
namespace
{
using fftdetail::Constants;
using fftdetail::angleStep;
using contract::holds;
using contract::isPowerOfTwoIn;

// Stage twiddles are generated in twiddle blocks of this many positions; the real-transform
// post-processing uses blocks twice as long.
constexpr int stageTwiddleBlock = 64;
constexpr int realTwiddleBlock = 128;

//==============================================================================
// Butterflies of one position p of a stage: x0..x3 point at z_p, z_{p+Q}, z_{p+2Q}, z_{p+3Q}.

/** Type-1 butterfly with twiddles w = (wr, wi) and w3 = (w3r, w3i); Conj reads conjugated points. */
template <bool Conj, typename T>
inline void butterfly1 (T* x0, T* x1, T* x2, T* x3, T wr, T wi, T w3r, T w3i) noexcept
{
    const T gr = x0[0] + x2[0], hr = x0[0] - x2[0];
    const T ur = x1[0] + x3[0], vr = x1[0] - x3[0];
    T gi = x0[1] + x2[1], hi = x0[1] - x2[1];
    T ui = x1[1] + x3[1], vi = x1[1] - x3[1];
    if constexpr (Conj)
    {
        gi = -gi;
        hi = -hi;
        ui = -ui;
        vi = -vi;
    }
    x0[0] = gr + ur;
    x0[1] = gi + ui;
    x1[0] = gr - ur;
    x1[1] = gi - ui;
    const T pr = hr - vi, pi = hi + vr; // h + i v
    const T qr = hr + vi, qi = hi - vr; // h - i v
    x2[0] = wr * pr - wi * pi;
    x2[1] = wr * pi + wi * pr;
    x3[0] = w3r * qr - w3i * qi;
    x3[1] = w3r * qi + w3i * qr;
}

/** Type-1 butterfly at position 0, where both twiddles are 1. */
template <bool Conj, typename T>
inline void butterfly1Unit (T* x0, T* x1, T* x2, T* x3) noexcept
{
    const T gr = x0[0] + x2[0], hr = x0[0] - x2[0];
    const T ur = x1[0] + x3[0], vr = x1[0] - x3[0];
    T gi = x0[1] + x2[1], hi = x0[1] - x2[1];
    T ui = x1[1] + x3[1], vi = x1[1] - x3[1];
    if constexpr (Conj)
    {
        gi = -gi;
        hi = -hi;
        ui = -ui;
        vi = -vi;
    }
    x0[0] = gr + ur;
    x0[1] = gi + ui;
    x1[0] = gr - ur;
    x1[1] = gi - ui;
    x2[0] = hr - vi;
    x2[1] = hi + vr;
    x3[0] = hr + vi;
    x3[1] = hi - vr;
}

/** Type-2 butterfly: A = w^p, B = w^p e^(i pi/4), C = w^3p, D = w^3p e^(3i pi/4). */
template <typename T>
inline void butterfly2 (T* x0, T* x1, T* x2, T* x3,
                        T ar, T ai, T br, T bi, T cr, T ci, T dr, T di) noexcept
{
    const T gr = x0[0] - x2[1], gi = x0[1] + x2[0]; // z0 + i z2
    const T hr = x0[0] + x2[1], hi = x0[1] - x2[0]; // z0 - i z2
    const T ur = x1[0] - x3[1], ui = x1[1] + x3[0]; // z1 + i z3
    const T vr = x1[0] + x3[1], vi = x1[1] - x3[0]; // z1 - i z3
    const T agr = ar * gr - ai * gi, agi = ar * gi + ai * gr;
    const T bur = br * ur - bi * ui, bui = br * ui + bi * ur;
    const T chr = cr * hr - ci * hi, chi = cr * hi + ci * hr;
    const T dvr = dr * vr - di * vi, dvi = dr * vi + di * vr;
    x0[0] = agr + bur;
    x0[1] = agi + bui;
    x1[0] = agr - bur;
    x1[1] = agi - bui;
    x2[0] = chr + dvr;
    x2[1] = chi + dvi;
    x3[0] = chr - dvr;
    x3[1] = chi - dvi;
}

/** Type-2 butterfly at position 0: A = C = 1, B = e^(i pi/4), D = e^(3i pi/4). */
template <typename T>
inline void butterfly2Unit (T* x0, T* x1, T* x2, T* x3) noexcept
{
    constexpr T c4 = Constants<T>::cos4;
    const T gr = x0[0] - x2[1], gi = x0[1] + x2[0];
    const T hr = x0[0] + x2[1], hi = x0[1] - x2[0];
    const T ur = x1[0] - x3[1], ui = x1[1] + x3[0];
    const T vr = x1[0] + x3[1], vi = x1[1] - x3[0];
    const T bur = (ur - ui) * c4, bui = (ur + ui) * c4;   // e^(i pi/4) u
    const T dvr = -(vr + vi) * c4, dvi = (vr - vi) * c4;  // e^(3i pi/4) v
    x0[0] = gr + bur;
    x0[1] = gi + bui;
    x1[0] = gr - bur;
    x1[1] = gi - bui;
    x2[0] = hr + dvr;
    x2[1] = hi + dvi;
    x3[0] = hr - dvr;
    x3[1] = hi - dvi;
}

/** Complex point count Q of a quarter is quarterElements / 2; the butterfly of position p reads
    the four quarters at element offset 2p. */
template <typename T>
struct Quarters
{
    T* x0;
    T* x1;
    T* x2;
    T* x3;

    Quarters (T* a, int quarterElements) noexcept
        : x0 (a), x1 (a + quarterElements), x2 (a + 2 * quarterElements), x3 (a + 3 * quarterElements)
    {
    }
};

/** Advances a twiddle sequence by u_{p+1} = u_{p-1} + i 2 sigma u_p, two running values. */
template <typename T>
inline void advanceUp (T& prevR, T& prevI, T& curR, T& curI, T twoSigma) noexcept
{
    const T nextR = prevR - twoSigma * curI;
    const T nextI = prevI + twoSigma * curR;
    prevR = curR;
    prevI = curI;
    curR = nextR;
    curI = nextI;
}

/** cos 3x and sin 3x from cos x and sin x. */
template <typename T>
inline void tripleAngle (T c, T s, T& c3, T& s3) noexcept
{
    c3 = c - T (4) * s * s * c;
    s3 = T (4) * s * c * c - s;
}

//==============================================================================
// Stages

/** Type-1 stage of the block a[0..n), n >= 64; Conj conjugates the points as they are read. */
template <bool Conj, typename T>
void stage1 (int n, T* a) noexcept
{
    constexpr T c4 = Constants<T>::cos4;
    const int quarter = n / 4;    // elements per quarter, two per position
    const int halfQ = n / 16;     // position Q/2
    const Quarters<T> z (a, quarter);

    butterfly1Unit<Conj> (z.x0, z.x1, z.x2, z.x3);
    butterfly1<Conj> (z.x0 + quarter / 2, z.x1 + quarter / 2, z.x2 + quarter / 2, z.x3 + quarter / 2,
                      c4, c4, -c4, c4);

    // Position p and its mirror Q - p: e^(i(pi/2 - x)) = sin x + i cos x, and for the triple angle
    // e^(3i(pi/2 - x)) = -sin 3x - i cos 3x.
    const auto pair = [&z, quarter] (int p, T wr, T wi, T w3r, T w3i) noexcept
    {
        const int e = 2 * p;
        butterfly1<Conj> (z.x0 + e, z.x1 + e, z.x2 + e, z.x3 + e, wr, wi, w3r, w3i);
        const int m = quarter - e;
        butterfly1<Conj> (z.x0 + m, z.x1 + m, z.x2 + m, z.x3 + m, wi, wr, -w3i, -w3r);
    };

    const T halfStep = angleStep<T> (fftdetail::pi / 2, n / 4); // half the angle step 2 pi / N
    const T delta = halfStep + halfStep;
    const T s1 = std::sin (delta), c1 = std::cos (delta);
    T s3, c3;
    tripleAngle (c1, s1, c3, s3);
    const T twoSigma = s1 + s1, twoSigma3 = s3 + s3;

    for (int p0 = 0; p0 < halfQ; p0 += stageTwiddleBlock)
    {
        T wr0 = 1, wi0 = 0, wr1 = c1, wi1 = s1;
        T w3r0 = 1, w3i0 = 0, w3r1 = c3, w3i1 = s3;
        if (p0 > 0)
        {
            const T angle = T (2 * p0) * halfStep;
            wr0 = std::cos (angle);
            wi0 = std::sin (angle);
            wr1 = wr0 * c1 - wi0 * s1;
            wi1 = wr0 * s1 + wi0 * c1;
            tripleAngle (wr0, wi0, w3r0, w3i0);
            tripleAngle (wr1, wi1, w3r1, w3i1);
            pair (p0, wr0, wi0, w3r0, w3i0);
        }

        const int end = std::min (p0 + stageTwiddleBlock, halfQ);
        for (int p = p0 + 1; p < end; ++p)
        {
            pair (p, wr1, wi1, w3r1, w3i1);
            advanceUp (wr0, wi0, wr1, wi1, twoSigma);
            advanceUp (w3r0, w3i0, w3r1, w3i1, twoSigma3);
        }
    }
}

/** Type-2 stage of the block a[0..n), n >= 64. */
template <typename T>
void stage2 (int n, T* a) noexcept
{
    constexpr T c4 = Constants<T>::cos4;
    constexpr T c8 = Constants<T>::cos8;
    constexpr T s8 = Constants<T>::sin8;
    const int quarter = n / 4;
    const int halfQ = n / 16;
    const Quarters<T> z (a, quarter);

    butterfly2Unit (z.x0, z.x1, z.x2, z.x3);
    // Position Q/2: w^p = e^(i pi/8), so A = e^(i pi/8), B = C = e^(3i pi/8), D = -e^(i pi/8).
    const int h = quarter / 2;
    butterfly2 (z.x0 + h, z.x1 + h, z.x2 + h, z.x3 + h, c8, s8, s8, c8, s8, c8, -c8, -s8);

    // Mirror Q - p: A' = i conj(B), B' = i conj(A), C' = -i conj(D), D' = -i conj(C).
    const auto pair = [&z, quarter] (int p, T ar, T ai, T br, T bi, T cr, T ci, T dr, T di) noexcept
    {
        const int e = 2 * p;
        butterfly2 (z.x0 + e, z.x1 + e, z.x2 + e, z.x3 + e, ar, ai, br, bi, cr, ci, dr, di);
        const int m = quarter - e;
        butterfly2 (z.x0 + m, z.x1 + m, z.x2 + m, z.x3 + m, bi, br, ai, ar, -di, -dr, -ci, -cr);
    };

    const T halfStep = angleStep<T> (fftdetail::pi / 2, n / 2); // half the angle step pi / N
    const T delta = halfStep + halfStep;
    const T s1 = std::sin (delta), c1 = std::cos (delta);
    T s3, c3;
    tripleAngle (c1, s1, c3, s3);
    const T twoSigma = s1 + s1, twoSigma3 = s3 + s3;

    // A sequence times e^(i pi/4) / e^(3i pi/4).
    const auto rotate1 = [] (T r, T i, T& outR, T& outI) noexcept
    {
        outR = (r - i) * c4;
        outI = (r + i) * c4;
    };
    const auto rotate3 = [] (T r, T i, T& outR, T& outI) noexcept
    {
        outR = -(r + i) * c4;
        outI = (r - i) * c4;
    };

    for (int p0 = 0; p0 < halfQ; p0 += stageTwiddleBlock)
    {
        T ar0 = 1, ai0 = 0, ar1 = c1, ai1 = s1;
        if (p0 > 0)
        {
            const T angle = T (2 * p0) * halfStep;
            ar0 = std::cos (angle);
            ai0 = std::sin (angle);
            ar1 = ar0 * c1 - ai0 * s1;
            ai1 = ar0 * s1 + ai0 * c1;
        }
        T cr0, ci0, cr1, ci1;
        tripleAngle (ar0, ai0, cr0, ci0);
        tripleAngle (ar1, ai1, cr1, ci1);
        T br0, bi0, br1, bi1, dr0, di0, dr1, di1;
        rotate1 (ar0, ai0, br0, bi0);
        rotate1 (ar1, ai1, br1, bi1);
        rotate3 (cr0, ci0, dr0, di0);
        rotate3 (cr1, ci1, dr1, di1);
        if (p0 > 0)
            pair (p0, ar0, ai0, br0, bi0, cr0, ci0, dr0, di0);

        const int end = std::min (p0 + stageTwiddleBlock, halfQ);
        for (int p = p0 + 1; p < end; ++p)
        {
            pair (p, ar1, ai1, br1, bi1, cr1, ci1, dr1, di1);
            advanceUp (ar0, ai0, ar1, ai1, twoSigma);
            advanceUp (br0, bi0, br1, bi1, twoSigma);
            advanceUp (cr0, ci0, cr1, ci1, twoSigma3);
            advanceUp (dr0, di0, dr1, di1, twoSigma3);
        }
    }
}

template <typename T>
inline void stageOfType (int type, int n, T* a) noexcept
{
    if (type != 0)
        stage1<false> (n, a);
    else
        stage2 (n, a);
}

//==============================================================================
// Straight-line kernels

/** 2-point blocks: type 1 gives (z0 + z1, z0 - z1), type 2 (z0 + i z1, z0 - i z1). */
template <typename T>
inline void kernel2Type1 (T* a) noexcept
{
    const T r = a[0] - a[2], i = a[1] - a[3];
    a[0] += a[2];
    a[1] += a[3];
    a[2] = r;
    a[3] = i;
}

template <typename T>
inline void kernel2Type2 (T* a) noexcept
{
    const T r0 = a[0], i0 = a[1], r1 = a[2], i1 = a[3];
    a[0] = r0 - i1;
    a[1] = i0 + r1;
    a[2] = r0 + i1;
    a[3] = i0 - r1;
}

/** 4-point blocks: one butterfly of the block's type, the quarters then being single points. */
template <typename T>
inline void kernel4Type1 (T* a) noexcept
{
    butterfly1Unit<false> (a, a + 2, a + 4, a + 6);
}

template <typename T>
inline void kernel4Type2 (T* a) noexcept
{
    butterfly2Unit (a, a + 2, a + 4, a + 6);
}

template <typename T>
void kernel8Type1 (T* a) noexcept
{
    constexpr T c4 = Constants<T>::cos4;
    butterfly1Unit<false> (a, a + 4, a + 8, a + 12);
    butterfly1<false> (a + 2, a + 6, a + 10, a + 14, c4, c4, -c4, c4);
    kernel2Type1 (a);
    kernel2Type2 (a + 4);
    kernel2Type1 (a + 8);
    kernel2Type1 (a + 12);
}

template <typename T>
void kernel8Type2 (T* a) noexcept
{
    constexpr T c8 = Constants<T>::cos8;
    constexpr T s8 = Constants<T>::sin8;
    butterfly2Unit (a, a + 4, a + 8, a + 12);
    butterfly2 (a + 2, a + 6, a + 10, a + 14, c8, s8, s8, c8, s8, c8, -c8, -s8);
    kernel2Type1 (a);
    kernel2Type2 (a + 4);
    kernel2Type1 (a + 8);
    kernel2Type2 (a + 12);
}

template <typename T>
void kernel16Type1 (T* a) noexcept
{
    constexpr T c4 = Constants<T>::cos4;
    constexpr T c8 = Constants<T>::cos8;
    constexpr T s8 = Constants<T>::sin8;
    butterfly1Unit<false> (a, a + 8, a + 16, a + 24);
    butterfly1<false> (a + 2, a + 10, a + 18, a + 26, c8, s8, s8, c8);
    butterfly1<false> (a + 4, a + 12, a + 20, a + 28, c4, c4, -c4, c4);
    butterfly1<false> (a + 6, a + 14, a + 22, a + 30, s8, c8, -c8, -s8);
    kernel4Type1 (a);
    kernel4Type2 (a + 8);
    kernel4Type1 (a + 16);
    kernel4Type1 (a + 24);
}

template <typename T>
void kernel16Type2 (T* a) noexcept
{
    constexpr T c8 = Constants<T>::cos8;
    constexpr T s8 = Constants<T>::sin8;
    constexpr T c16 = Constants<T>::cos16;
    constexpr T s16 = Constants<T>::sin16;
    constexpr T c316 = Constants<T>::cos316;
    constexpr T s316 = Constants<T>::sin316;
    butterfly2Unit (a, a + 8, a + 16, a + 24);
    butterfly2 (a + 2, a + 10, a + 18, a + 26, c16, s16, s316, c316, c316, s316, -c16, s16);
    butterfly2 (a + 4, a + 12, a + 20, a + 28, c8, s8, s8, c8, s8, c8, -c8, -s8);
    butterfly2 (a + 6, a + 14, a + 22, a + 30, c316, s316, s16, c16, -s16, c16, -s316, -c316);
    kernel4Type1 (a);
    kernel4Type2 (a + 8);
    kernel4Type1 (a + 16);
    kernel4Type2 (a + 24);
}

template <typename T>
void fwd040 (T* a) noexcept
{
    const T sr = a[0] + a[4], si = a[1] + a[5]; // z0 + z2
    const T dr = a[0] - a[4], di = a[1] - a[5]; // z0 - z2
    const T tr = a[2] + a[6], ti = a[3] + a[7]; // z1 + z3
    const T er = a[2] - a[6], ei = a[3] - a[7]; // z1 - z3
    a[0] = sr + tr;
    a[1] = si + ti;
    a[2] = dr - ei; // z0 - z2 + i (z1 - z3)
    a[3] = di + er;
    a[4] = sr - tr;
    a[5] = si - ti;
    a[6] = dr + ei;
    a[7] = di - er;
}

template <typename T>
void bwd040 (T* a) noexcept
{
    const T sr = a[0] + a[4], si = a[1] + a[5];
    const T dr = a[0] - a[4], di = a[1] - a[5];
    const T tr = a[2] + a[6], ti = a[3] + a[7];
    const T er = a[2] - a[6], ei = a[3] - a[7];
    a[0] = sr + tr;
    a[1] = si + ti;
    a[2] = dr + ei; // z0 - z2 - i (z1 - z3)
    a[3] = di - er;
    a[4] = sr - tr;
    a[5] = si - ti;
    a[6] = dr - ei;
    a[7] = di + er;
}

//==============================================================================
// Permutations

template <typename T>
inline void swapPoints (T* a, int p, int q) noexcept
{
    std::swap (a[2 * p], a[2 * q]);
    std::swap (a[2 * p + 1], a[2 * q + 1]);
}

template <typename T>
inline void swapPointsConj (T* a, int p, int q) noexcept
{
    const T r = a[2 * p], i = a[2 * p + 1];
    a[2 * p] = a[2 * q];
    a[2 * p + 1] = -a[2 * q + 1];
    a[2 * q] = r;
    a[2 * q + 1] = -i;
}

/** Bit reversal of N = n/2 points. The reversed index j of an even index i below N/2 serves four
    points at once: i <-> j, i + N/2 + 1 <-> j + N/2 + 1 (when i < j) and i + 1 <-> j + N/2. */
template <bool Conj, typename T>
void bitReversePoints (int n, T* a) noexcept
{
    const int points = n / 2;
    if (points < 4)
    {
        if constexpr (Conj)
            for (int p = 0; p < points; ++p)
                a[2 * p + 1] = -a[2 * p + 1];
        return;
    }

    const int half = points / 2;
    int j = 0;
    for (int i = 0; i < half; i += 2)
    {
        if constexpr (Conj)
        {
            if (i < j)
            {
                swapPointsConj (a, i, j);
                swapPointsConj (a, i + half + 1, j + half + 1);
            }
            else if (i == j)
            {
                a[2 * i + 1] = -a[2 * i + 1];
                a[2 * (i + half + 1) + 1] = -a[2 * (i + half + 1) + 1];
            }
            swapPointsConj (a, i + 1, j + half);
        }
        else
        {
            if (i < j)
            {
                swapPoints (a, i, j);
                swapPoints (a, i + half + 1, j + half + 1);
            }
            swapPoints (a, i + 1, j + half);
        }

        // Reversed-bit counter: adding 2 to i toggles bits of j from N/4 downward until one turns on.
        int bit = points / 4;
        while ((j & bit) != 0)
        {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

/** Position k receives the point from source[k] (a fixed permutation of 8 or 16 points). */
template <int Points, typename T>
inline void permutePoints (T* a, const int (&source)[Points]) noexcept
{
    T copy[2 * Points];
    std::copy (a, a + 2 * Points, copy);
    for (int k = 0; k < Points; ++k)
    {
        a[2 * k] = copy[2 * source[k]];
        a[2 * k + 1] = copy[2 * source[k] + 1];
    }
}

constexpr int bitReversed8Negated[8] = { 0, 7, 3, 5, 1, 6, 2, 4 };
constexpr int bitReversed16Negated[16] = { 0, 15, 7, 11, 3, 13, 5, 9, 1, 14, 6, 10, 2, 12, 4, 8 };

template <typename T>
void bitrev208Impl (T* a) noexcept
{
    swapPoints (a, 1, 4);
    swapPoints (a, 3, 6);
}

template <typename T>
void bitrev216Impl (T* a) noexcept
{
    swapPoints (a, 1, 8);
    swapPoints (a, 2, 4);
    swapPoints (a, 3, 12);
    swapPoints (a, 5, 10);
    swapPoints (a, 7, 14);
    swapPoints (a, 11, 13);
}

//==============================================================================
// Finishing blocks and the depth-first recursion

template <typename T>
void fwdx41Impl (int n, T* a) noexcept
{
    if (n == 128)
    {
        kernel16Type1 (a);
        kernel16Type2 (a + 32);
        kernel16Type1 (a + 64);
        kernel16Type1 (a + 96);
    }
    else
    {
        kernel8Type1 (a);
        kernel8Type2 (a + 16);
        kernel8Type1 (a + 32);
        kernel8Type1 (a + 48);
    }
}

/** A quarter of a leaf (128 or 64 elements): its stage, then the kernels of its four sub-quarters. */
template <typename T>
void finishLeafQuarter (int q, int type, T* a) noexcept
{
    stageOfType (type, q, a);
    const int sub = q / 4;
    if (q == 128)
    {
        kernel16Type1 (a);
        kernel16Type2 (a + sub);
        kernel16Type1 (a + 2 * sub);
        if (type != 0)
            kernel16Type1 (a + 3 * sub);
        else
            kernel16Type2 (a + 3 * sub);
    }
    else
    {
        kernel8Type1 (a);
        kernel8Type2 (a + sub);
        kernel8Type1 (a + 2 * sub);
        if (type != 0)
            kernel8Type1 (a + 3 * sub);
        else
            kernel8Type2 (a + 3 * sub);
    }
}

template <typename T>
void leafImpl (int n, int t, T* a) noexcept
{
    const int q = n / 4;
    finishLeafQuarter (q, 1, a);
    finishLeafQuarter (q, 0, a + q);
    finishLeafQuarter (q, 1, a + 2 * q);
    finishLeafQuarter (q, t != 0 ? 1 : 0, a + 3 * q);
}

/** Largest enclosing block whose first leaf to be reached (walking from the end) is leaf k. */
inline long long outermostPendingBlock (int m, int k) noexcept
{
    long long s = m;
    int i = k;
    while (i % 4 == 0)
    {
        i /= 4;
        s *= 4;
    }
    return s;
}

template <typename T>
int treeImpl (int m, int j, int k, T* a) noexcept
{
    if (k % 4 != 0)
    {
        const int t = k % 2;
        stageOfType (t, m, a + j - m);
        return t;
    }

    int i = k;
    int s = m;
    while (i % 4 == 0)
    {
        i /= 4;
        s *= 4;
    }
    const int t = i % 2;
    for (; s > 128; s /= 4)
        stageOfType (t, s, a + j - s);
    return t;
}

template <typename T>
void rec4Impl (int n, T* a) noexcept
{
    int m = n;
    while (m > 512)
    {
        m /= 4;
        stage1<false> (m, a + n - m);
    }
    leafImpl (m, 1, a + n - m);

    int k = 1;
    for (int j = n - m; j >= m; j -= m, ++k)
    {
        const int t = treeImpl (m, j, k, a);
        leafImpl (m, t, a + j - m);
    }
}

//==============================================================================
// Whole transforms

template <typename T>
void fwdSubImpl (int n, T* a) noexcept
{
    if (n < 4)
        return;
    switch (n)
    {
        case 4: kernel2Type1 (a); return;
        case 8: fwd040 (a); return;
        case 16: kernel8Type1 (a); bitrev208Impl (a); return;
        case 32: kernel16Type1 (a); bitrev216Impl (a); return;
        default: break;
    }
    stage1<false> (n, a);
    if (n <= 128)
        fwdx41Impl (n, a);
    else if (n <= 512)
        leafImpl (n, 1, a);
    else
        rec4Impl (n, a);
    bitReversePoints<false> (n, a);
}

// The negative-exponent transform is the conjugate of the positive one of the conjugated input:
// conjugated on entry by the first stage and on exit by the permutation. At 16 and 32 elements the
// permutation negates the index instead, as X-[k] = X+[(N - k) mod N].
template <typename T>
void bwdSubImpl (int n, T* a) noexcept
{
    if (n < 4)
        return;
    switch (n)
    {
        case 4: kernel2Type1 (a); return;
        case 8: bwd040 (a); return;
        case 16: kernel8Type1 (a); permutePoints<8> (a, bitReversed8Negated); return;
        case 32: kernel16Type1 (a); permutePoints<16> (a, bitReversed16Negated); return;
        default: break;
    }
    stage1<true> (n, a);
    if (n <= 128)
        fwdx41Impl (n, a);
    else if (n <= 512)
        leafImpl (n, 1, a);
    else
        rec4Impl (n, a);
    bitReversePoints<true> (n, a);
}

/** Pairs of points p and n/2 - p of the real transform's post- (Inverse: pre-) processing, with
    wr = (1 - sin t)/2, wi = (cos t)/2, t = 2 pi p / n; y = (wr +- i wi)(z_p - conj z_{n/2-p}). */
template <bool Inverse, typename T>
void realSubImpl (int n, T* a) noexcept
{
    const int quarterPoint = n / 4;
    if (quarterPoint < 2)
        return;

    const auto pair = [a, n] (int p, T wr, T wi) noexcept
    {
        T* zp = a + 2 * p;
        T* zq = a + n - 2 * p;
        const T xr = zp[0] - zq[0], xi = zp[1] + zq[1];
        T yr, yi;
        if constexpr (Inverse)
        {
            yr = wr * xr + wi * xi;
            yi = wr * xi - wi * xr;
        }
        else
        {
            yr = wr * xr - wi * xi;
            yi = wr * xi + wi * xr;
        }
        zp[0] -= yr;
        zp[1] -= yi;
        zq[0] += yr;
        zq[1] -= yi;
    };

    // u_p = (cos t_p + i sin t_p)/2 walks downward from point n/4: wr = 1/2 - Im u, wi = Re u.
    const T halfStep = angleStep<T> (fftdetail::pi, n); // pi / n, half of 2 pi / n
    const T s = std::sin (halfStep), c = std::cos (halfStep);
    const T sigma = T (2) * s * c;                        // sin(2 pi / n)
    const T twoSigma = sigma + sigma;
    const T stepR = T (1) - T (2) * s * s, stepI = -sigma; // e^(-2 pi i / n)
    const T half = T (0.5);

    for (int p0 = quarterPoint; p0 > 0; p0 -= realTwiddleBlock)
    {
        T ur0, ui0, ur1, ui1; // at p0 and p0 - 1
        if (p0 == quarterPoint)
        {
            ur0 = 0;
            ui0 = half;
            ur1 = s * c;
            ui1 = half - s * s;
        }
        else
        {
            const T angle = T (2 * p0) * halfStep;
            ur0 = half * std::cos (angle);
            ui0 = half * std::sin (angle);
            ur1 = ur0 * stepR - ui0 * stepI;
            ui1 = ur0 * stepI + ui0 * stepR;
            pair (p0, half - ui0, ur0);
        }

        const int end = std::max (p0 - realTwiddleBlock, 0);
        for (int p = p0 - 1; p > end; --p)
        {
            pair (p, half - ui1, ur1);
            const T nextR = ur0 + twoSigma * ui1;
            const T nextI = ui0 - twoSigma * ur1;
            ur0 = ur1;
            ui0 = ui1;
            ur1 = nextR;
            ui1 = nextI;
        }
    }
}

template <typename T>
void fftRealImpl (int n, int sign, T* a) noexcept
{
    if (sign >= 0)
    {
        if (n >= 8)
        {
            fwdSubImpl (n, a);
            realSubImpl<false> (n, a);
        }
        else if (n == 4)
        {
            kernel2Type1 (a);
        }
        const T sum = a[0] + a[1];
        a[1] = a[0] - a[1];
        a[0] = sum;
    }
    else
    {
        a[1] = T (0.5) * (a[0] - a[1]);
        a[0] -= a[1];
        if (n >= 8)
        {
            realSubImpl<true> (n, a);
            bwdSubImpl (n, a);
        }
        else if (n == 4)
        {
            kernel2Type1 (a);
        }
    }
}

//==============================================================================
// Size rules of the exported routines

inline bool complexSizeOk (int n) noexcept { return holds (isPowerOfTwoIn (n, 2)); }
inline bool stageSizeOk (int n) noexcept { return holds (isPowerOfTwoIn (n, 64)); }

template <typename T>
void fftCplxChecked (int n, int sign, T* a) noexcept
{
    if (! complexSizeOk (n))
        return;
    if (sign >= 0)
        fwdSubImpl (n, a);
    else
        bwdSubImpl (n, a);
}

template <typename T>
void fftRealChecked (int n, int sign, T* a) noexcept
{
    if (holds (isPowerOfTwoIn (n, 2)))
        fftRealImpl (n, sign, a);
}

template <typename T>
void fwdSubChecked (int n, T* a) noexcept
{
    if (complexSizeOk (n))
        fwdSubImpl (n, a);
}

template <typename T>
void bwdSubChecked (int n, T* a) noexcept
{
    if (complexSizeOk (n))
        bwdSubImpl (n, a);
}

template <bool Inverse, typename T>
void realSubChecked (int n, T* a) noexcept
{
    if (holds (isPowerOfTwoIn (n, 2)))
        realSubImpl<Inverse> (n, a);
}

template <bool Conj, typename T>
void stage1Checked (int n, T* a) noexcept
{
    if (stageSizeOk (n))
        stage1<Conj> (n, a);
}

template <typename T>
void stage2Checked (int n, T* a) noexcept
{
    if (stageSizeOk (n))
        stage2 (n, a);
}

template <typename T>
void rec4Checked (int n, T* a) noexcept
{
    if (holds (isPowerOfTwoIn (n, 1024)))
        rec4Impl (n, a);
}

template <typename T>
int treeChecked (int m, int j, int k, T* a) noexcept
{
    if (! holds ((m == 256 || m == 512) && k >= 1 && j >= m && j % m == 0
                 && outermostPendingBlock (m, k) <= j))
        return -1;
    return treeImpl (m, j, k, a);
}

template <typename T>
void leafChecked (int n, int t, T* a) noexcept
{
    if (holds (n == 256 || n == 512))
        leafImpl (n, t, a);
}

template <typename T>
void fwdx41Checked (int n, T* a) noexcept
{
    if (holds (n == 64 || n == 128))
        fwdx41Impl (n, a);
}

template <bool Conj, typename T>
void bitReverseChecked (int n, T* a) noexcept
{
    if (complexSizeOk (n))
        bitReversePoints<Conj> (n, a);
}
} // namespace

//==============================================================================
// Exported overloads

void fft_cplx (int n, int sign, double* a) { fftCplxChecked (n, sign, a); }
void fft_cplx (int n, int sign, float* a) { fftCplxChecked (n, sign, a); }
void fft_real (int n, int sign, double* a) { fftRealChecked (n, sign, a); }
void fft_real (int n, int sign, float* a) { fftRealChecked (n, sign, a); }

void cplx_fwd_sub (int n, double* a) { fwdSubChecked (n, a); }
void cplx_fwd_sub (int n, float* a) { fwdSubChecked (n, a); }
void cplx_bwd_sub (int n, double* a) { bwdSubChecked (n, a); }
void cplx_bwd_sub (int n, float* a) { bwdSubChecked (n, a); }
void real_fwd_sub (int n, double* a) { realSubChecked<false> (n, a); }
void real_fwd_sub (int n, float* a) { realSubChecked<false> (n, a); }
void real_bwd_sub (int n, double* a) { realSubChecked<true> (n, a); }
void real_bwd_sub (int n, float* a) { realSubChecked<true> (n, a); }

void cplx_mid1 (int n, double* a) { stage1Checked<false> (n, a); }
void cplx_mid1 (int n, float* a) { stage1Checked<false> (n, a); }
void cplx_mid2 (int n, double* a) { stage2Checked (n, a); }
void cplx_mid2 (int n, float* a) { stage2Checked (n, a); }
void cplx_bwd_first (int n, double* a) { stage1Checked<true> (n, a); }
void cplx_bwd_first (int n, float* a) { stage1Checked<true> (n, a); }
void cplx_rec4 (int n, double* a) { rec4Checked (n, a); }
void cplx_rec4 (int n, float* a) { rec4Checked (n, a); }
int cplx_tree (int m, int j, int k, double* a) { return treeChecked (m, j, k, a); }
int cplx_tree (int m, int j, int k, float* a) { return treeChecked (m, j, k, a); }
void cplx_leaf (int n, int t, double* a) { leafChecked (n, t, a); }
void cplx_leaf (int n, int t, float* a) { leafChecked (n, t, a); }
void cplx_fwdx41 (int n, double* a) { fwdx41Checked (n, a); }
void cplx_fwdx41 (int n, float* a) { fwdx41Checked (n, a); }

void cplx_fwd161 (double* a) { kernel16Type1 (a); }
void cplx_fwd161 (float* a) { kernel16Type1 (a); }
void cplx_fwd162 (double* a) { kernel16Type2 (a); }
void cplx_fwd162 (float* a) { kernel16Type2 (a); }
void cplx_fwd081 (double* a) { kernel8Type1 (a); }
void cplx_fwd081 (float* a) { kernel8Type1 (a); }
void cplx_fwd082 (double* a) { kernel8Type2 (a); }
void cplx_fwd082 (float* a) { kernel8Type2 (a); }
void cplx_fwd040 (double* a) { fwd040 (a); }
void cplx_fwd040 (float* a) { fwd040 (a); }
void cplx_bwd040 (double* a) { bwd040 (a); }
void cplx_bwd040 (float* a) { bwd040 (a); }
void cplx_x020 (double* a) { kernel2Type1 (a); }
void cplx_x020 (float* a) { kernel2Type1 (a); }

void bitrev2 (int n, double* a) { bitReverseChecked<false> (n, a); }
void bitrev2 (int n, float* a) { bitReverseChecked<false> (n, a); }
void bitrev2_conj (int n, double* a) { bitReverseChecked<true> (n, a); }
void bitrev2_conj (int n, float* a) { bitReverseChecked<true> (n, a); }
void bitrev216 (double* a) { bitrev216Impl (a); }
void bitrev216 (float* a) { bitrev216Impl (a); }
void bitrev208 (double* a) { bitrev208Impl (a); }
void bitrev208 (float* a) { bitrev208Impl (a); }
void bitrev216_neg (double* a) { permutePoints<16> (a, bitReversed16Negated); }
void bitrev216_neg (float* a) { permutePoints<16> (a, bitReversed16Negated); }
void bitrev208_neg (double* a) { permutePoints<8> (a, bitReversed8Negated); }
void bitrev208_neg (float* a) { permutePoints<8> (a, bitReversed8Negated); }
} // namespace sigdsp
