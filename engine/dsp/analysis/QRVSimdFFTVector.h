#pragma once

/** The four-float vector primitives under the FFT engine, in two interchangeable builds:
    QRVSimdFFTVectorSse (x86 SSE registers) and QRVSimdFFTVectorScalar (plain floats, for any
    processor). QRVSimdFFTVectorNative is the one the engine's C interface runs on.

    Each build offers a type Vec with the operators +, - and * (lane by lane, also unary -) and
    static functions for the lane shuffles the transforms need. */

#include <cstring>

#if (defined (__SSE__) || defined (__x86_64__) || defined (_M_X64))
 #define QRV_SIMDFFT_HAS_SSE 1
 #include <emmintrin.h>
#else
 #define QRV_SIMDFFT_HAS_SSE 0
#endif

//==============================================================================
struct QRVSimdFFTVectorScalar
{
    struct Vec
    {
        float f[4];

        friend Vec operator+ (Vec a, Vec b) { return { { a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3] } }; }
        friend Vec operator- (Vec a, Vec b) { return { { a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3] } }; }
        friend Vec operator* (Vec a, Vec b) { return { { a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3] } }; }
        friend Vec operator- (Vec a) { return { { -a.f[0], -a.f[1], -a.f[2], -a.f[3] } }; }
    };

    static Vec zero() { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
    static Vec splat (float x) { return { { x, x, x, x } }; }
    static float lane (Vec v, int index) { return v.f[index]; }

    /** Broadcasts a (cos, sin) pair of a table: (c c c c), (s s s s). */
    static void splatPair (const float* pair, Vec& first, Vec& second)
    {
        first = splat (pair[0]);
        second = splat (pair[1]);
    }

    /** (a0 b0 a1 b1), (a2 b2 a3 b3). */
    static void interleave2 (Vec a, Vec b, Vec& low, Vec& high)
    {
        low = { { a.f[0], b.f[0], a.f[1], b.f[1] } };
        high = { { a.f[2], b.f[2], a.f[3], b.f[3] } };
    }

    /** (a0 a2 b0 b2), (a1 a3 b1 b3): the inverse of interleave2. */
    static void uninterleave2 (Vec a, Vec b, Vec& even, Vec& odd)
    {
        even = { { a.f[0], a.f[2], b.f[0], b.f[2] } };
        odd = { { a.f[1], a.f[3], b.f[1], b.f[3] } };
    }

    /** Lane i of vector j becomes lane j of vector i. */
    static void transpose4 (Vec& v0, Vec& v1, Vec& v2, Vec& v3)
    {
        const Vec r0 { { v0.f[0], v1.f[0], v2.f[0], v3.f[0] } };
        const Vec r1 { { v0.f[1], v1.f[1], v2.f[1], v3.f[1] } };
        const Vec r2 { { v0.f[2], v1.f[2], v2.f[2], v3.f[2] } };
        const Vec r3 { { v0.f[3], v1.f[3], v2.f[3], v3.f[3] } };
        v0 = r0; v1 = r1; v2 = r2; v3 = r3;
    }

    /** The low half of b with the high half of a: (b0 b1 a2 a3). */
    static Vec swapHighLow (Vec a, Vec b) { return { { b.f[0], b.f[1], a.f[2], a.f[3] } }; }

    /** (first0 v3 v2 v1): lanes 1..3 reversed behind lane 0 of another vector. */
    static Vec reverseBehind (Vec v, Vec first) { return { { first.f[0], v.f[3], v.f[2], v.f[1] } }; }
};

//==============================================================================
#if QRV_SIMDFFT_HAS_SSE
struct QRVSimdFFTVectorSse
{
    // GCC and Clang give __m128 the lane-wise operators +, - and * (and unary -).
    using Vec = __m128;

    static Vec zero() { return _mm_setzero_ps(); }
    static Vec splat (float x) { return _mm_set1_ps (x); }
    static float lane (Vec v, int index) { return v[index]; }

    static void splatPair (const float* pair, Vec& first, Vec& second)
    {
        // One 64-bit load for both values.
        double bits;
        std::memcpy (&bits, pair, sizeof (bits));
        const Vec both = _mm_castpd_ps (_mm_set_sd (bits));
        first = _mm_shuffle_ps (both, both, _MM_SHUFFLE (0, 0, 0, 0));
        second = _mm_shuffle_ps (both, both, _MM_SHUFFLE (1, 1, 1, 1));
    }

    static void interleave2 (Vec a, Vec b, Vec& low, Vec& high)
    {
        low = _mm_unpacklo_ps (a, b);
        high = _mm_unpackhi_ps (a, b);
    }

    static void uninterleave2 (Vec a, Vec b, Vec& even, Vec& odd)
    {
        even = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        odd = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
    }

    static void transpose4 (Vec& v0, Vec& v1, Vec& v2, Vec& v3) { _MM_TRANSPOSE4_PS (v0, v1, v2, v3); }

    static Vec swapHighLow (Vec a, Vec b) { return _mm_shuffle_ps (b, a, _MM_SHUFFLE (3, 2, 1, 0)); }

    static Vec reverseBehind (Vec v, Vec first)
    {
        return _mm_move_ss (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 2, 3, 0)), first);
    }
};
#endif

//==============================================================================
#if QRV_SIMDFFT_HAS_SSE && ! defined (QRV_SIMDFFT_FORCE_SCALAR)
using QRVSimdFFTVectorNative = QRVSimdFFTVectorSse;
#else
using QRVSimdFFTVectorNative = QRVSimdFFTVectorScalar;
#endif
