#pragma once

#include "engine/dsp/dynamics/QRVDecibelMath.h"
#include "engine/dsp/dynamics/QRVDynamicsKernels.h"
#include "engine/dsp/QRVDSPHelpers.h"

#include <immintrin.h>

#include <algorithm>
#include <limits>
#include <type_traits>

/** The vector kernels of QRVDynamicsKernels, written once for two instruction sets: a lanes type
    (Sse2Lanes: eight lanes as two SSE2 vectors; Avx2Lanes: one AVX2 vector, with fused
    multiply-adds where the kernel asks for them) gives the operations, Kernels<Lanes> the
    algorithms. Both widths have the same eight lanes, so that the segmented layout
    (QRVDynamicsKernels) is one.

    The templates have internal linkage and are compiled for the instruction set of the
    "#pragma GCC target" region the including file puts them in.

    Audio thread; allocates nothing. */

// The vector types carry may_alias, which a template argument drops; nothing here reads memory
// through a pointer to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace QRVDynamicsKernelHelpers
{
namespace
{
    #define QRV_LANES __attribute__ ((always_inline))

    /** Eight lanes as two SSE2 vectors. */
    struct Sse2Lanes
    {
        struct V
        {
            __m128 lo, hi;
        };

        QRV_LANES static V load (const float* p) noexcept       { return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) }; }
        QRV_LANES static void store (float* p, V a) noexcept    { _mm_storeu_ps (p, a.lo); _mm_storeu_ps (p + 4, a.hi); }
        QRV_LANES static V set1 (float v) noexcept              { const __m128 s = _mm_set1_ps (v); return { s, s }; }
        QRV_LANES static V add (V a, V b) noexcept              { return { _mm_add_ps (a.lo, b.lo), _mm_add_ps (a.hi, b.hi) }; }
        QRV_LANES static V sub (V a, V b) noexcept              { return { _mm_sub_ps (a.lo, b.lo), _mm_sub_ps (a.hi, b.hi) }; }
        QRV_LANES static V mul (V a, V b) noexcept              { return { _mm_mul_ps (a.lo, b.lo), _mm_mul_ps (a.hi, b.hi) }; }
        QRV_LANES static V div (V a, V b) noexcept              { return { _mm_div_ps (a.lo, b.lo), _mm_div_ps (a.hi, b.hi) }; }
        QRV_LANES static V min (V a, V b) noexcept              { return { _mm_min_ps (a.lo, b.lo), _mm_min_ps (a.hi, b.hi) }; }
        QRV_LANES static V max (V a, V b) noexcept              { return { _mm_max_ps (a.lo, b.lo), _mm_max_ps (a.hi, b.hi) }; }
        QRV_LANES static V greater (V a, V b) noexcept          { return { _mm_cmpgt_ps (a.lo, b.lo), _mm_cmpgt_ps (a.hi, b.hi) }; }
        QRV_LANES static V less (V a, V b) noexcept             { return { _mm_cmplt_ps (a.lo, b.lo), _mm_cmplt_ps (a.hi, b.hi) }; }
        QRV_LANES static V unordered (V a) noexcept             { return { _mm_cmpunord_ps (a.lo, a.lo), _mm_cmpunord_ps (a.hi, a.hi) }; }
        QRV_LANES static V either (V a, V b) noexcept           { return { _mm_or_ps (a.lo, b.lo), _mm_or_ps (a.hi, b.hi) }; }
        QRV_LANES static V differ (V a, V b) noexcept           { return { _mm_xor_ps (a.lo, b.lo), _mm_xor_ps (a.hi, b.hi) }; }
        /** a where the mask is clear, 0 where it is set. */
        QRV_LANES static V clearWhere (V mask, V a) noexcept    { return { _mm_andnot_ps (mask.lo, a.lo), _mm_andnot_ps (mask.hi, a.hi) }; }
        /** a * b + c, rounded after the multiply and after the add. */
        QRV_LANES static V multiplyAdd (V a, V b, V c) noexcept { return add (mul (a, b), c); }
        QRV_LANES static float multiplyAdd (float a, float b, float c) noexcept { return a * b + c; }
        /** mask ? b : a, lane by lane. */
        QRV_LANES static V blend (V a, V b, V mask) noexcept
        {
            return { _mm_or_ps (_mm_and_ps (mask.lo, b.lo), _mm_andnot_ps (mask.lo, a.lo)),
                     _mm_or_ps (_mm_and_ps (mask.hi, b.hi), _mm_andnot_ps (mask.hi, a.hi)) };
        }
        QRV_LANES static bool any (V mask) noexcept             { return _mm_movemask_ps (_mm_or_ps (mask.lo, mask.hi)) != 0; }
        QRV_LANES static float lowest (V a) noexcept
        {
            __m128 m = _mm_min_ps (a.lo, a.hi);
            m = _mm_min_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
            return _mm_cvtss_f32 (_mm_min_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1))));
        }
        QRV_LANES static float highest (V a) noexcept
        {
            __m128 m = _mm_max_ps (a.lo, a.hi);
            m = _mm_max_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
            return _mm_cvtss_f32 (_mm_max_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1))));
        }
        /** |a| where a is finite, else 0. */
        QRV_LANES static V finiteAbs (V a) noexcept
        {
            const __m128 magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
            const __m128 lo = _mm_and_ps (a.lo, magnitudeBits), hi = _mm_and_ps (a.hi, magnitudeBits);
            return { _mm_and_ps (lo, _mm_cmple_ps (lo, largest)), _mm_and_ps (hi, _mm_cmple_ps (hi, largest)) };
        }
        QRV_LANES static V log2 (V a) noexcept                  { return { QRVDecibelMath::log2 (a.lo), QRVDecibelMath::log2 (a.hi) }; }
        QRV_LANES static V exp2 (V a) noexcept                  { return { QRVDecibelMath::exp2 (a.lo), QRVDecibelMath::exp2 (a.hi) }; }

        /** Lane i takes lane i - Shift of a (Shift 1, 2 or 4); the lanes below Shift take fill's. */
        template <int Shift>
        QRV_LANES static V shiftedUp (V a, V fill) noexcept
        {
            if constexpr (Shift == 4)
            {
                return { fill.lo, a.lo };
            }
            else
            {
                const __m128i lo = _mm_castps_si128 (a.lo), hi = _mm_castps_si128 (a.hi);
                const __m128i carried = _mm_or_si128 (_mm_slli_si128 (hi, 4 * Shift), _mm_srli_si128 (lo, 4 * (4 - Shift)));
                const __m128 low = _mm_castsi128_ps (Shift == 1 ? _mm_setr_epi32 (-1, 0, 0, 0) : _mm_setr_epi32 (-1, -1, 0, 0));
                const __m128 shifted = _mm_castsi128_ps (_mm_slli_si128 (lo, 4 * Shift));
                return { _mm_or_ps (_mm_and_ps (low, fill.lo), _mm_andnot_ps (low, shifted)), _mm_castsi128_ps (carried) };
            }
        }
        /** The larger of the bit patterns of non-negative floats (a NaN's above an infinity's). */
        QRV_LANES static V largerBits (V a, V b) noexcept
        {
            const __m128 lo = _mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_castps_si128 (a.lo), _mm_castps_si128 (b.lo)));
            const __m128 hi = _mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_castps_si128 (a.hi), _mm_castps_si128 (b.hi)));
            return blend (b, a, { lo, hi });
        }
        /** The largest bit pattern of the lanes of non-negative floats, as a float. */
        QRV_LANES static float largestBits (V a) noexcept
        {
            alignas (16) float values[8];
            store (values, a);
            float largest = values[0];
            for (int i = 1; i < 8; ++i)
                largest = __builtin_bit_cast (int, values[i]) > __builtin_bit_cast (int, largest) ? values[i] : largest;
            return largest;
        }
        /** Lane 7 in every lane. */
        QRV_LANES static V lastInEveryLane (V a) noexcept
        {
            const __m128 last = _mm_shuffle_ps (a.hi, a.hi, _MM_SHUFFLE (3, 3, 3, 3));
            return { last, last };
        }
        QRV_LANES static float first (V a) noexcept             { return _mm_cvtss_f32 (a.lo); }
        QRV_LANES static V magnitude (V a) noexcept
        {
            const __m128 bits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            return { _mm_and_ps (a.lo, bits), _mm_and_ps (a.hi, bits) };
        }

        /** dst[8 j + i] = src[stride i + j] for i, j below 8. */
        QRV_LANES static void transpose (const float* src, int stride, float* dst) noexcept
        {
            transpose (src, stride, dst, [] (V v) noexcept { return v; });
        }

        /** transpose, each row of the result passed through op before it is stored. */
        template <typename Op>
        QRV_LANES static void transpose (const float* src, int stride, float* dst, Op&& op) noexcept
        {
            alignas (16) float rows[64];
            for (int rowBlock = 0; rowBlock < 8; rowBlock += 4)
            {
                for (int columnBlock = 0; columnBlock < 8; columnBlock += 4)
                {
                    const float* from = src + rowBlock * stride + columnBlock;
                    __m128 r0 = _mm_loadu_ps (from), r1 = _mm_loadu_ps (from + stride);
                    __m128 r2 = _mm_loadu_ps (from + 2 * stride), r3 = _mm_loadu_ps (from + 3 * stride);
                    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                    float* to = rows + columnBlock * 8 + rowBlock;
                    _mm_store_ps (to, r0);
                    _mm_store_ps (to + 8, r1);
                    _mm_store_ps (to + 16, r2);
                    _mm_store_ps (to + 24, r3);
                }
            }

            for (int j = 0; j < 8; ++j)
                store (dst + 8 * j, op (load (rows + 8 * j)));
        }
    };

    #undef QRV_LANES
    #define QRV_LANES __attribute__ ((target ("avx2,fma"), always_inline))

    /** Eight lanes in one AVX2 vector; multiplyAdd is fused. */
    struct Avx2Lanes
    {
        using V = __m256;

        QRV_LANES static V load (const float* p) noexcept       { return _mm256_loadu_ps (p); }
        QRV_LANES static void store (float* p, V a) noexcept    { _mm256_storeu_ps (p, a); }
        QRV_LANES static V set1 (float v) noexcept              { return _mm256_set1_ps (v); }
        QRV_LANES static V add (V a, V b) noexcept              { return _mm256_add_ps (a, b); }
        QRV_LANES static V sub (V a, V b) noexcept              { return _mm256_sub_ps (a, b); }
        QRV_LANES static V mul (V a, V b) noexcept              { return _mm256_mul_ps (a, b); }
        QRV_LANES static V div (V a, V b) noexcept              { return _mm256_div_ps (a, b); }
        QRV_LANES static V min (V a, V b) noexcept              { return _mm256_min_ps (a, b); }
        QRV_LANES static V max (V a, V b) noexcept              { return _mm256_max_ps (a, b); }
        QRV_LANES static V greater (V a, V b) noexcept          { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
        QRV_LANES static V less (V a, V b) noexcept             { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
        QRV_LANES static V unordered (V a) noexcept             { return _mm256_cmp_ps (a, a, _CMP_UNORD_Q); }
        QRV_LANES static V either (V a, V b) noexcept           { return _mm256_or_ps (a, b); }
        QRV_LANES static V differ (V a, V b) noexcept           { return _mm256_xor_ps (a, b); }
        QRV_LANES static V clearWhere (V mask, V a) noexcept    { return _mm256_andnot_ps (mask, a); }
        QRV_LANES static V multiplyAdd (V a, V b, V c) noexcept { return _mm256_fmadd_ps (a, b, c); }
        QRV_LANES static float multiplyAdd (float a, float b, float c) noexcept
        {
            return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (a), _mm_set_ss (b), _mm_set_ss (c)));
        }
        QRV_LANES static V blend (V a, V b, V mask) noexcept    { return _mm256_blendv_ps (a, b, mask); }
        QRV_LANES static bool any (V mask) noexcept             { return _mm256_movemask_ps (mask) != 0; }
        QRV_LANES static float lowest (V a) noexcept
        {
            __m128 m = _mm_min_ps (_mm256_castps256_ps128 (a), _mm256_extractf128_ps (a, 1));
            m = _mm_min_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
            return _mm_cvtss_f32 (_mm_min_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1))));
        }
        QRV_LANES static float highest (V a) noexcept
        {
            __m128 m = _mm_max_ps (_mm256_castps256_ps128 (a), _mm256_extractf128_ps (a, 1));
            m = _mm_max_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
            return _mm_cvtss_f32 (_mm_max_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1))));
        }
        QRV_LANES static V finiteAbs (V a) noexcept
        {
            const V magnitude = _mm256_and_ps (a, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
            return _mm256_and_ps (magnitude, _mm256_cmp_ps (magnitude, _mm256_set1_ps (std::numeric_limits<float>::max()), _CMP_LE_OQ));
        }
        QRV_LANES static V log2 (V a) noexcept                  { return QRVDecibelMath::log2 (a); }
        QRV_LANES static V exp2 (V a) noexcept                  { return QRVDecibelMath::exp2 (a); }

        template <int Shift>
        QRV_LANES static V shiftedUp (V a, V fill) noexcept
        {
            const __m256i from = _mm256_setr_epi32 ((0 - Shift) & 7, (1 - Shift) & 7, (2 - Shift) & 7, (3 - Shift) & 7,
                                                    (4 - Shift) & 7, (5 - Shift) & 7, (6 - Shift) & 7, (7 - Shift) & 7);
            return _mm256_blend_ps (_mm256_permutevar8x32_ps (a, from), fill, (1 << Shift) - 1);
        }
        QRV_LANES static V largerBits (V a, V b) noexcept
        {
            return _mm256_castsi256_ps (_mm256_max_epi32 (_mm256_castps_si256 (a), _mm256_castps_si256 (b)));
        }
        QRV_LANES static float largestBits (V a) noexcept
        {
            __m128i m = _mm_max_epi32 (_mm256_castsi256_si128 (_mm256_castps_si256 (a)), _mm256_extracti128_si256 (_mm256_castps_si256 (a), 1));
            m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
            m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
            return _mm_cvtss_f32 (_mm_castsi128_ps (m));
        }
        QRV_LANES static V lastInEveryLane (V a) noexcept      { return _mm256_permutevar8x32_ps (a, _mm256_set1_epi32 (7)); }
        QRV_LANES static float first (V a) noexcept             { return _mm256_cvtss_f32 (a); }
        QRV_LANES static V magnitude (V a) noexcept
        {
            return _mm256_and_ps (a, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
        }

        struct Unchanged
        {
            QRV_LANES V operator() (V v) const noexcept { return v; }
        };

        QRV_LANES static void transpose (const float* src, int stride, float* dst) noexcept
        {
            transpose (src, stride, dst, Unchanged {});
        }

        template <typename Op>
        QRV_LANES static void transpose (const float* src, int stride, float* dst, Op&& op) noexcept
        {
            // Pairs of rows interleaved, then pairs of pairs, then the halves swapped across.
            const V r0 = _mm256_loadu_ps (src), r1 = _mm256_loadu_ps (src + stride);
            const V r2 = _mm256_loadu_ps (src + 2 * stride), r3 = _mm256_loadu_ps (src + 3 * stride);
            const V r4 = _mm256_loadu_ps (src + 4 * stride), r5 = _mm256_loadu_ps (src + 5 * stride);
            const V r6 = _mm256_loadu_ps (src + 6 * stride), r7 = _mm256_loadu_ps (src + 7 * stride);
            const V t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
            const V t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
            const V t4 = _mm256_unpacklo_ps (r4, r5), t5 = _mm256_unpackhi_ps (r4, r5);
            const V t6 = _mm256_unpacklo_ps (r6, r7), t7 = _mm256_unpackhi_ps (r6, r7);
            const V u0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), u1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            const V u2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), u3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
            const V u4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), u5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
            const V u6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), u7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
            _mm256_storeu_ps (dst, op (_mm256_permute2f128_ps (u0, u4, 0x20)));
            _mm256_storeu_ps (dst + 8, op (_mm256_permute2f128_ps (u1, u5, 0x20)));
            _mm256_storeu_ps (dst + 16, op (_mm256_permute2f128_ps (u2, u6, 0x20)));
            _mm256_storeu_ps (dst + 24, op (_mm256_permute2f128_ps (u3, u7, 0x20)));
            _mm256_storeu_ps (dst + 32, op (_mm256_permute2f128_ps (u0, u4, 0x31)));
            _mm256_storeu_ps (dst + 40, op (_mm256_permute2f128_ps (u1, u5, 0x31)));
            _mm256_storeu_ps (dst + 48, op (_mm256_permute2f128_ps (u2, u6, 0x31)));
            _mm256_storeu_ps (dst + 56, op (_mm256_permute2f128_ps (u3, u7, 0x31)));
        }
    };

    #undef QRV_LANES

    /** Envelopes below this step one by one: twice the top of flushTowardsZero's ramp, so that
        no envelope the follower would pull towards zero is stepped without it. */
    constexpr float segmentFloor = 3.2e-5f;

    using FollowerState = QRVDynamicsKernels::Follower;

    /** The one-pole step of QRVPeakFollower::processSampleAbs for a finite absolute input. */
    inline float onePoleStep (float envelope, float x, float rise, float fall) noexcept
    {
        const float q = x > envelope ? rise : fall;
        return QRVDSPHelpers::flushTowardsZero ((envelope - x) * q + x);
    }

    /** The clipper of QRVSoftClipLimiter::softClip, after its drive when asked. */
    inline float clipOne (float u, bool drive) noexcept
    {
        if (drive)
        {
            const float u2 = u * u;
            u = u * (1.0f + 0.31755f * u2 + 0.2033f * u2 * u2);
        }

        const float u2 = u * u;
        float y = std::clamp (u * (27.0f + u2) / (27.0f + 9.0f * u2), -1.0f, 1.0f);
        y = u > 3.0f ? 1.0f : y;
        y = u < -3.0f ? -1.0f : y;
        return u != u ? 0.0f : y;
    }

    /** The clipper (after the drive when asked) for inputs x whose trimmed value u = scale x lies
        within +-1, with scale and outputScale folded into its constants: out c(v) =
        v out / 9 + v / ((27 + 9 v^2) / (24 out)), the curve split into a line and one fraction,
        where v = u for option 1 and v = x (s + d1 s^3 x^2 + d2 s^5 x^4), the drive with s folded
        in, for option 2. Both terms share v's sign, so nothing cancels: over every float x in
        that range the result lies within 2.1 (option 1) and 3.8 (option 2) units in the last place
        of the exact curve, fused or not, closer than softClip's own arithmetic (3.8 and 5.8), and
        within 5.2e-7 of it relatively. Four operations (option 1) or eight (option 2) where
        softClip and the trims take eight or fifteen. */
    struct InsideClip
    {
        InsideClip (float scale, float outputScale, bool drive) noexcept
        {
            const double s = scale, out = outputScale, d1 = 0.31755f, d2 = 0.2033f;
            // Option 1 takes x for v's s x: its constants carry s.
            const double vScale = drive ? 1.0 : s;
            denominatorConstant = (float) (27.0 / (24.0 * out * vScale));
            denominatorSlope = (float) (9.0 * vScale * vScale / (24.0 * out * vScale));
            lineSlope = (float) (out * vScale / 9.0);
            driveConstant = (float) s;
            driveSquare = (float) (d1 * s * s * s);
            driveFourth = (float) (d2 * s * s * s * s * s);
        }

        /** The clipper of x in the arithmetic of Ops (mul, div, multiplyAdd and set1 for vectors,
            multiplyAdd for floats): fused multiply-adds where Ops fuses. */
        template <bool Drive, typename Ops, typename T>
        __attribute__ ((always_inline)) T apply (T x) const noexcept
        {
            T v = x;
            T square = _mul<Ops> (x, x);
            if constexpr (Drive)
            {
                const T polynomial = Ops::multiplyAdd (Ops::multiplyAdd (_constant<Ops, T> (driveFourth), square, _constant<Ops, T> (driveSquare)),
                                                       square, _constant<Ops, T> (driveConstant));
                v = _mul<Ops> (x, polynomial);
                square = _mul<Ops> (v, v);
            }
            const T denominator = Ops::multiplyAdd (_constant<Ops, T> (denominatorSlope), square, _constant<Ops, T> (denominatorConstant));
            return Ops::multiplyAdd (v, _constant<Ops, T> (lineSlope), _div<Ops> (v, denominator));
        }

        float denominatorConstant, denominatorSlope, lineSlope;
        float driveConstant, driveSquare, driveFourth;

    private:
        template <typename Ops, typename T>
        __attribute__ ((always_inline)) static T _constant (float c) noexcept
        {
            if constexpr (std::is_same_v<T, float>)
                return c;
            else
                return Ops::set1 (c);
        }

        template <typename Ops, typename T>
        __attribute__ ((always_inline)) static T _mul (T a, T b) noexcept
        {
            if constexpr (std::is_same_v<T, float>)
                return a * b;
            else
                return Ops::mul (a, b);
        }

        template <typename Ops, typename T>
        __attribute__ ((always_inline)) static T _div (T a, T b) noexcept
        {
            if constexpr (std::is_same_v<T, float>)
                return a / b;
            else
                return Ops::div (a, b);
        }
    };

    template <typename Lanes>
    struct Kernels
    {
        using V = typename Lanes::V;
        static constexpr int lanes = 8;

        /** dst[8 j + i] = |scale src[length i + j]| where finite, else 0 (the segmented layout). */
        static void gatherAbs (const float* src, int length, float scale, float* dst) noexcept
        {
            if (length == lanes)
            {
                Lanes::transpose (src, lanes, dst);
            }
            else
            {
                for (int i = 0; i < lanes; ++i)
                    for (int j = 0; j < length; ++j)
                        dst[lanes * j + i] = src[length * i + j];
            }

            const V s = Lanes::set1 (scale);
            for (int j = 0; j < length; ++j)
                Lanes::store (dst + lanes * j, Lanes::finiteAbs (Lanes::mul (Lanes::load (dst + lanes * j), s)));
        }

        /** dst[length i + j] = src[8 j + i]: the segmented layout back in time order. */
        static void scatter (const float* src, int length, float* dst) noexcept
        {
            if (length == lanes)
            {
                Lanes::transpose (src, lanes, dst);
                return;
            }

            for (int i = 0; i < lanes; ++i)
                for (int j = 0; j < length; ++j)
                    dst[length * i + j] = src[lanes * j + i];
        }

        /** One follower's try at a segmented chunk: its inputs and state, where the try writes
            its envelopes and segment starts, and the envelopes and starts of an earlier try that
            guide this one's choices of coefficient (none: the start guides every step). */
        struct Run
        {
            const float* x;
            FollowerState* state;
            float* envelopes;
            float* starts;
            const float* reference;
            const float* referenceStarts;
            float highest;
            bool settled, tooLow;
        };

        /** Tries of N followers side by side (see QRVDynamicsKernels): each step's coefficient is
            chosen by its input against the guide; the steps of each segment are composed into
            one affine map (its first and second half apart, so that the two chains of dependent
            steps overlap), the maps chained from the start give the segments' starts, and each
            segment is then stepped from its start choosing each coefficient by its own envelope.
            A run is settled when every choice of the stepping was the guide's, so that the
            starts are those of the true steps. Since every step keeps at least the smaller
            coefficient times the envelope before it, no envelope of a segment falls below its
            start times that coefficient to the power length; a run whose bound comes near the
            flushing range is too low. */
        template <int N>
        static void tryRuns (Run* const (&runs)[N], int length) noexcept
        {
            const int half = length / 2;
            V rise[N], fall[N], riseRest[N], fallRest[N], a[N][2], b[N][2];

            for (int c = 0; c < N; ++c)
            {
                rise[c] = Lanes::set1 (runs[c]->state->rise);
                fall[c] = Lanes::set1 (runs[c]->state->fall);
                riseRest[c] = Lanes::set1 (1.0f - runs[c]->state->rise);
                fallRest[c] = Lanes::set1 (1.0f - runs[c]->state->fall);
                a[c][0] = a[c][1] = Lanes::set1 (1.0f);
                b[c][0] = b[c][1] = Lanes::set1 (0.0f);
            }

            // The guide's envelope before step k.
            auto guide = [&] (int c, int k) noexcept
            {
                const Run& run = *runs[c];
                if (run.reference == nullptr)
                    return Lanes::set1 (run.state->envelope);
                return k == 0 ? Lanes::load (run.referenceStarts) : Lanes::load (run.reference + lanes * (k - 1));
            };

            auto compose = [&] (int c, int k, int part) noexcept
            {
                const V xk = Lanes::load (runs[c]->x + lanes * k);
                const V above = Lanes::greater (xk, guide (c, k));
                const V q = Lanes::blend (fall[c], rise[c], above);
                b[c][part] = Lanes::multiplyAdd (q, b[c][part], Lanes::mul (Lanes::blend (fallRest[c], riseRest[c], above), xk));
                a[c][part] = Lanes::mul (q, a[c][part]);
            };

            for (int j = 0; j < half; ++j)
                for (int c = 0; c < N; ++c)
                {
                    compose (c, j, 0);
                    compose (c, half + j, 1);
                }

            if (length - half > half)
                for (int c = 0; c < N; ++c)
                    compose (c, length - 1, 1);

            // Each segment's map, and the maps chained from the start.
            alignas (32) float as[N][lanes], bs[N][lanes];
            float start[N];

            for (int c = 0; c < N; ++c)
            {
                Lanes::store (bs[c], Lanes::multiplyAdd (a[c][1], b[c][0], b[c][1]));
                Lanes::store (as[c], Lanes::mul (a[c][1], a[c][0]));
                start[c] = runs[c]->state->envelope;
            }

            for (int i = 0; i < lanes; ++i)
                for (int c = 0; c < N; ++c)
                {
                    runs[c]->starts[i] = start[c];
                    start[c] = Lanes::multiplyAdd (as[c][i], start[c], bs[c][i]);
                }

            // Each segment stepped from its start. With the rise coefficient the larger, the step
            // with the rise is the smaller of the two exactly when the input lies above the
            // envelope, so that the step is the smaller of both (the larger otherwise).
            V envelope[N], high[N], changed[N];
            bool riseLarger[N];

            for (int c = 0; c < N; ++c)
            {
                envelope[c] = high[c] = Lanes::load (runs[c]->starts);
                changed[c] = Lanes::set1 (0.0f);
                riseLarger[c] = runs[c]->state->rise >= runs[c]->state->fall;
            }

            for (int k = 0; k < length; ++k)
                for (int c = 0; c < N; ++c)
                {
                    const V xk = Lanes::load (runs[c]->x + lanes * k);
                    const V above = Lanes::greater (xk, envelope[c]);
                    changed[c] = Lanes::either (changed[c], Lanes::differ (above, Lanes::greater (xk, guide (c, k))));
                    const V falling = Lanes::multiplyAdd (envelope[c], fall[c], Lanes::mul (fallRest[c], xk));
                    const V rising = Lanes::multiplyAdd (envelope[c], rise[c], Lanes::mul (riseRest[c], xk));
                    envelope[c] = riseLarger[c] ? Lanes::min (falling, rising) : Lanes::max (falling, rising);
                    high[c] = Lanes::max (high[c], envelope[c]);
                    Lanes::store (runs[c]->envelopes + lanes * k, envelope[c]);
                }

            for (int c = 0; c < N; ++c)
            {
                Run& run = *runs[c];
                float floorBound = std::min (run.state->rise, run.state->fall);
                for (int k = 1; k < length; ++k)
                    floorBound *= std::min (run.state->rise, run.state->fall);

                run.highest = Lanes::highest (high[c]);
                run.settled = ! Lanes::any (changed[c]);
                run.tooLow = ! (Lanes::lowest (Lanes::load (run.starts)) * floorBound > segmentFloor);
            }
        }

        /** The steps one by one in time order, as QRVPeakFollower::processSampleAbs takes them;
            returns the highest envelope. */
        static float stepOneByOne (const float* x, int length, FollowerState& state, float* envelopes) noexcept
        {
            float envelope = state.envelope, highest = envelope;

            for (int i = 0; i < lanes; ++i)
            {
                for (int j = 0; j < length; ++j)
                {
                    envelope = onePoleStep (envelope, x[lanes * j + i], state.rise, state.fall);
                    envelopes[lanes * j + i] = envelope;
                    highest = std::max (highest, envelope);
                }
            }

            state.envelope = envelope;
            return highest;
        }

        /** A follower that starts near silence: a zero envelope over zero inputs stays zero;
            anything else steps one by one. Returns the highest envelope. */
        static float followNearSilence (const float* x, int length, FollowerState& state, float* envelopes) noexcept
        {
            V loudest = Lanes::set1 (0.0f);
            for (int j = 0; j < length; ++j)
                loudest = Lanes::max (loudest, Lanes::load (x + lanes * j));

            if (state.envelope == 0.0f && Lanes::highest (loudest) == 0.0f)
            {
                std::fill (envelopes, envelopes + lanes * length, 0.0f);
                return 0.0f;
            }

            return stepOneByOne (x, length, state, envelopes);
        }

        /** A run that did not settle tried again, twice at most, each try guided by the one
            before; then, or when too low, one by one. Returns the highest envelope. */
        static float finish (Run& run, int length) noexcept
        {
            const int count = lanes * length;
            alignas (32) float scratch[QRVDynamicsKernels::maximumChunk];
            alignas (32) float scratchStarts[lanes];
            float* const output = run.envelopes;
            float* const outputStarts = run.starts;

            for (int attempt = 1; attempt < 3 && ! run.settled && ! run.tooLow; ++attempt)
            {
                run.reference = run.envelopes;
                run.referenceStarts = run.starts;
                run.envelopes = run.envelopes == output ? scratch : output;
                run.starts = run.starts == outputStarts ? scratchStarts : outputStarts;
                Run* const runs[1] { &run };
                tryRuns<1> (runs, length);
            }

            if (! run.settled || run.tooLow)
                return stepOneByOne (run.x, length, *run.state, output);

            if (run.envelopes != output)
                std::copy (scratch, scratch + count, output);

            run.state->envelope = output[count - 1];
            return run.highest;
        }

        /** QRVDynamicsKernels::followPair. */
        static float followPair (FollowerState& first, FollowerState& second, const float* firstSamples, const float* secondSamples,
                                 float scale, int segmentLength, float* firstEnvelopes, float* secondEnvelopes) noexcept
        {
            alignas (32) float firstInputs[QRVDynamicsKernels::maximumChunk], secondInputs[QRVDynamicsKernels::maximumChunk];
            alignas (32) float firstStarts[lanes], secondStarts[lanes];
            gatherAbs (firstSamples, segmentLength, scale, firstInputs);
            gatherAbs (secondSamples, segmentLength, scale, secondInputs);

            Run firstRun { firstInputs, &first, firstEnvelopes, firstStarts, nullptr, nullptr, 0.0f, false, false };
            Run secondRun { secondInputs, &second, secondEnvelopes, secondStarts, nullptr, nullptr, 0.0f, false, false };
            const bool firstQuiet = first.envelope <= segmentFloor, secondQuiet = second.envelope <= segmentFloor;

            if (! firstQuiet && ! secondQuiet)
            {
                Run* const runs[2] { &firstRun, &secondRun };
                tryRuns<2> (runs, segmentLength);
            }
            else if (! firstQuiet || ! secondQuiet)
            {
                Run* const runs[1] { firstQuiet ? &secondRun : &firstRun };
                tryRuns<1> (runs, segmentLength);
            }

            const float firstHighest = firstQuiet ? followNearSilence (firstInputs, segmentLength, first, firstEnvelopes)
                                                  : finish (firstRun, segmentLength);
            const float secondHighest = secondQuiet ? followNearSilence (secondInputs, segmentLength, second, secondEnvelopes)
                                                    : finish (secondRun, segmentLength);
            return std::max (firstHighest, secondHighest);
        }

        /** QRVDynamicsKernels::followPairBelow. Both followers' passes run side by side: each
            segment's steps composed (coefficients chosen by the input against the start, the first
            and second half apart), the segments' maps chained by a scan across the lanes, and
            each segment stepped from its start (the smaller of the rise and fall steps, or the
            larger where the fall coefficient is the larger). */
        static int followPairBelow (FollowerState& first, FollowerState& second, const float* firstSamples,
                                    const float* secondSamples, float scale, float bound, int numChunks,
                                    const QRVDynamicsKernels::ClipAfter* clipAfter) noexcept
        {
            constexpr int length = QRVDynamicsKernels::belowSegmentLength;
            constexpr int chunk = QRVDynamicsKernels::belowChunk;
            FollowerState* states[2] { &first, &second };
            V rise[2], fall[2];
            float lowestFactor[2];

            for (int c = 0; c < 2; ++c)
            {
                const FollowerState& state = *states[c];
                // The stepping takes the smaller of the rise and fall steps (below), which is the
                // right one while the rise coefficient is the larger, as the limiter's are.
                if (! (state.rise >= state.fall))
                    return 0;

                rise[c] = Lanes::set1 (state.rise);
                fall[c] = Lanes::set1 (state.fall);
                lowestFactor[c] = state.fall;
                for (int k = 1; k < chunk; k *= 2)
                    lowestFactor[c] *= lowestFactor[c];
            }

            // The followers of the samples as they come, whose envelopes are scale times these,
            // kept in every lane from one chunk to the next.
            V start[2] { Lanes::set1 (first.envelope / scale), Lanes::set1 (second.envelope / scale) };
            const V scaleLanes = Lanes::set1 (scale);
            const InsideClip insideClip (scale, clipAfter != nullptr ? clipAfter->outputScale : 1.0f, clipAfter != nullptr && clipAfter->drive);
            int n = 0;

            for (; n < numChunks; ++n)
            {
                alignas (32) float x[2][chunk];
                V peak = Lanes::set1 (0.0f);
                auto magnitudes = [&peak] (V v) noexcept
                {
                    v = Lanes::magnitude (v);
                    peak = Lanes::largerBits (v, peak);
                    return v;
                };
                // Eight steps of the segments at a time.
                for (int j = 0; j < length; j += lanes)
                {
                    Lanes::transpose (firstSamples + chunk * n + j, length, x[0] + lanes * j, magnitudes);
                    Lanes::transpose (secondSamples + chunk * n + j, length, x[1] + lanes * j, magnitudes);
                }

                // An envelope never rises above the larger of its start and its loudest input
                // (which is not a number or infinite when any sample is), nor falls below its
                // start times the smaller coefficient per step.
                const float loudest = Lanes::largestBits (peak);
                const float firstEnvelope = Lanes::first (Lanes::mul (start[0], scaleLanes));
                const float secondEnvelope = Lanes::first (Lanes::mul (start[1], scaleLanes));
                if (! (loudest <= std::numeric_limits<float>::max()) || ! (loudest * scale < bound)
                    || ! (firstEnvelope < bound) || ! (secondEnvelope < bound)
                    || ! (firstEnvelope * lowestFactor[0] > segmentFloor) || ! (secondEnvelope * lowestFactor[1] > segmentFloor))
                    break;

                // A first try guided by the start; where a coefficient was chosen wrongly, a
                // second guided by the envelopes the first one stepped.
                V guide[2] { start[0], start[1] }, envelope[2];
                bool settled[2] { false, false };
                alignas (32) float stepped[2][chunk];
                _runBelow (x, guide, nullptr, start, rise, fall, settled, envelope, stepped);
                if (! (settled[0] && settled[1]) && ! _retryBelow (x, guide, stepped, start, rise, fall, envelope))
                    break;

                // The next chunk starts from the chained end of the last segment (which its
                // steps reached within the tolerance), so that it need not wait for the steps.
                for (int c = 0; c < 2; ++c)
                    start[c] = Lanes::lastInEveryLane (envelope[c]);

                // The chunk's samples are read (into x): they may be clipped in place.
                if (clipAfter != nullptr)
                {
                    float* const l = clipAfter->first + chunk * n;
                    float* const r = clipAfter->second + chunk * n;
                    if (clipAfter->drive)
                        clipInside<true> (l, r, chunk, insideClip);
                    else
                        clipInside<false> (l, r, chunk, insideClip);
                }
            }

            if (n > 0)
            {
                first.envelope = Lanes::first (start[0]) * scale;
                second.envelope = Lanes::first (start[1]) * scale;
            }

            return n;
        }

        /** followPairBelow's second try, guided by the first one's steps; returns whether both
            settled. Kept out of line, so that the first try, which nearly always settles,
            keeps nothing of its own for it. */
        __attribute__ ((noinline)) static bool _retryBelow (const float (&x)[2][QRVDynamicsKernels::belowChunk], V (&guide)[2],
                                                            const float (&stepped)[2][QRVDynamicsKernels::belowChunk],
                                                            const V (&start)[2], const V (&rise)[2], const V (&fall)[2],
                                                            V (&envelope)[2]) noexcept
        {
            bool settled[2] { false, false };
            alignas (32) float steppedAgain[2][QRVDynamicsKernels::belowChunk];
            _runBelow (x, guide, stepped, start, rise, fall, settled, envelope, steppedAgain);
            return settled[0] && settled[1];
        }

        /** One try of followPairBelow for both followers: the envelope before each step that
            chooses its coefficient in the composition is guide's lane (guideSteps null) or the
            one guideSteps holds (the segments' starts in guide before the first step). On return
            guide holds the segments' chained starts, stepped the envelopes stepped from them,
            envelope the segments' chained ends, and settled whether each segment's steps ended
            where the chain says. */
        static void _runBelow (const float (&x)[2][QRVDynamicsKernels::belowChunk], V (&guide)[2],
                               const float (*guideSteps)[QRVDynamicsKernels::belowChunk], const V (&start)[2],
                               const V (&rise)[2], const V (&fall)[2], bool (&settled)[2], V (&envelope)[2],
                               float (&stepped)[2][QRVDynamicsKernels::belowChunk]) noexcept
        {
            constexpr int length = QRVDynamicsKernels::belowSegmentLength;
            const V one = Lanes::set1 (1.0f), zero = Lanes::set1 (0.0f);
            const V riseRest[2] { Lanes::sub (one, rise[0]), Lanes::sub (one, rise[1]) };
            const V fallRest[2] { Lanes::sub (one, fall[0]), Lanes::sub (one, fall[1]) };
            V a[2][2] { { one, one }, { one, one } }, b[2][2] { { zero, zero }, { zero, zero } };

            for (int j = 0; j < length / 2; ++j)
                for (int c = 0; c < 2; ++c)
                    for (int part = 0; part < 2; ++part)
                    {
                        const int k = part * length / 2 + j;
                        const V xk = Lanes::load (x[c] + lanes * k);
                        const V before = guideSteps == nullptr || k == 0 ? guide[c] : Lanes::load (guideSteps[c] + lanes * (k - 1));
                        const V q = Lanes::blend (fall[c], rise[c], Lanes::greater (xk, before));
                        b[c][part] = Lanes::multiplyAdd (q, Lanes::sub (b[c][part], xk), xk);
                        a[c][part] = Lanes::mul (q, a[c][part]);
                    }

            V ends[2];

            for (int c = 0; c < 2; ++c)
            {
                V mapA = Lanes::mul (a[c][1], a[c][0]);
                V mapB = Lanes::multiplyAdd (a[c][1], b[c][0], b[c][1]);
                // Segment i's map after those of the segments before it.
                auto chain = [&] (V earlierA, V earlierB) noexcept
                {
                    mapB = Lanes::multiplyAdd (mapA, earlierB, mapB);
                    mapA = Lanes::mul (mapA, earlierA);
                };
                chain (Lanes::template shiftedUp<1> (mapA, one), Lanes::template shiftedUp<1> (mapB, zero));
                chain (Lanes::template shiftedUp<2> (mapA, one), Lanes::template shiftedUp<2> (mapB, zero));
                chain (Lanes::template shiftedUp<4> (mapA, one), Lanes::template shiftedUp<4> (mapB, zero));
                ends[c] = Lanes::multiplyAdd (mapA, start[c], mapB);
                guide[c] = envelope[c] = Lanes::template shiftedUp<1> (ends[c], start[c]);
            }

            for (int k = 0; k < length; ++k)
                for (int c = 0; c < 2; ++c)
                {
                    // q envelope + (1 - q) x for both coefficients (the products of x off the
                    // chain of steps); the rise's is the smaller exactly when the input lies above
                    // the envelope.
                    const V xk = Lanes::load (x[c] + lanes * k);
                    const V falling = Lanes::multiplyAdd (fall[c], envelope[c], Lanes::mul (fallRest[c], xk));
                    const V rising = Lanes::multiplyAdd (rise[c], envelope[c], Lanes::mul (riseRest[c], xk));
                    envelope[c] = Lanes::min (falling, rising);
                    Lanes::store (stepped[c] + lanes * k, envelope[c]);
                }

            // The steps of each segment must end where the composed map said the next segment
            // starts: a coefficient chosen wrongly there moved it, unless by less than this.
            const V tolerance = Lanes::set1 (1.0e-6f);
            for (int c = 0; c < 2; ++c)
            {
                settled[c] = ! Lanes::any (Lanes::greater (Lanes::magnitude (Lanes::sub (envelope[c], ends[c])),
                                                           Lanes::mul (ends[c], tolerance)));
                envelope[c] = ends[c];
            }
        }

        /** Gains of the compressor and limiter curves (QRVDynamicsLegacy::calcCurve, types 0 and
            1) for count envelopes (a multiple of 8), in place. */
        static void compressorGains (float* values, int count, const float (&curve)[6], bool limits, float silenceDecibels) noexcept
        {
            // The slope above the knee as a factor (within an ulp of the division by the ratio).
            const V threshold = Lanes::set1 (curve[0]), slope = Lanes::set1 (1.0f / curve[1]);
            const V width = Lanes::set1 (curve[2]), low = Lanes::set1 (curve[3]), high = Lanes::set1 (curve[4]);
            const V kneeScale = Lanes::set1 (curve[2] > 0.0f ? curve[5] / (4.0f * curve[2]) : 0.0f);
            const V one = Lanes::set1 (1.0f), zero = Lanes::set1 (0.0f), allSet = Lanes::greater (one, zero);
            const V hasKnee = curve[2] > 0.0f ? allSet : zero;
            const V floor = Lanes::set1 (silenceDecibels);

            for (int i = 0; i < count; i += lanes)
            {
                // 20 log10 of the envelope, at least the floor; 0 and below give the floor.
                const V envelope = Lanes::load (values + i);
                const V silent = Lanes::clearWhere (Lanes::greater (envelope, zero), allSet);
                const V safe = Lanes::blend (envelope, one, silent);
                const V x = Lanes::blend (Lanes::max (Lanes::mul (Lanes::log2 (safe), Lanes::set1 (6.02059991f)), floor), floor, silent);

                const V offset = Lanes::add (Lanes::sub (x, threshold), width);
                const V inKnee = Lanes::clearWhere (Lanes::either (Lanes::less (x, low), Lanes::greater (x, high)), hasKnee);
                const V knee = Lanes::add (x, Lanes::mul (kneeScale, Lanes::mul (offset, offset)));
                const V above = limits ? threshold : Lanes::multiplyAdd (Lanes::sub (x, threshold), slope, threshold);
                const V outside = Lanes::blend (x, above, Lanes::greater (x, high));
                const V out = Lanes::blend (outside, knee, inKnee);
                Lanes::store (values + i, Lanes::exp2 (Lanes::mul (Lanes::sub (out, x), Lanes::set1 (0.166096405f))));
            }
        }

        /** QRVSoftClipLimiter's clipper over both channels, in place: each sample times scale and
            its gain (when gains are given), through the drive (when asked) and the clipper, times
            outputScale. The arithmetic of clipOne, lane by lane, without fused multiply-adds. */
        template <bool Drive, bool Finite>
        static void clip (float* left, float* right, int numSamples, float scale, const float* leftGains,
                          const float* rightGains, float outputScale) noexcept
        {
            const V s = Lanes::set1 (scale), out = Lanes::set1 (outputScale);
            const V one = Lanes::set1 (1.0f), minusOne = Lanes::set1 (-1.0f);
            const V three = Lanes::set1 (3.0f), minusThree = Lanes::set1 (-3.0f);
            const V c27 = Lanes::set1 (27.0f), c9 = Lanes::set1 (9.0f);
            const V d1 = Lanes::set1 (0.31755f), d2 = Lanes::set1 (0.2033f);

            auto clipLanes = [&] (V u) noexcept
            {
                if constexpr (Drive)
                {
                    const V u2 = Lanes::mul (u, u);
                    u = Lanes::mul (u, Lanes::add (Lanes::add (one, Lanes::mul (d1, u2)), Lanes::mul (Lanes::mul (d2, u2), u2)));
                }

                // Beyond +-3 the curve is held at +-1, which is its value at +-3 exactly (108 / 108);
                // a NaN passes the limits (they keep their first operand then) and leaves as 0.
                // (Finite: the caller knows every sample to be finite, and skips that.)
                const V notANumber = Finite ? Lanes::set1 (0.0f) : Lanes::unordered (u);
                u = Lanes::min (three, Lanes::max (minusThree, u));
                const V u2 = Lanes::mul (u, u);
                const V y = Lanes::min (Lanes::max (Lanes::div (Lanes::mul (u, Lanes::add (c27, u2)), Lanes::add (c27, Lanes::mul (c9, u2))),
                                                    minusOne), one);
                return Lanes::mul (Finite ? y : Lanes::clearWhere (notANumber, y), out);
            };

            int i = 0;
            for (; i + lanes <= numSamples; i += lanes)
            {
                V l = Lanes::mul (Lanes::load (left + i), s);
                V r = Lanes::mul (Lanes::load (right + i), s);
                if (leftGains != nullptr)
                {
                    l = Lanes::mul (l, Lanes::load (leftGains + i));
                    r = Lanes::mul (r, Lanes::load (rightGains + i));
                }
                Lanes::store (left + i, clipLanes (l));
                Lanes::store (right + i, clipLanes (r));
            }

            for (; i < numSamples; ++i)
            {
                float l = left[i] * scale, r = right[i] * scale;
                if (leftGains != nullptr)
                {
                    l *= leftGains[i];
                    r *= rightGains[i];
                }
                left[i] = clipOne (l, Drive) * outputScale;
                right[i] = clipOne (r, Drive) * outputScale;
            }
        }

        /** QRVDynamicsKernels::clipFinite with every sample times scale within +-1: the inside
            clipper, where neither of the clipper's limits can act. */
        template <bool Drive>
        static void clipInside (float* left, float* right, int numSamples, const InsideClip& k) noexcept
        {
            int i = 0;
            for (; i + lanes <= numSamples; i += lanes)
            {
                Lanes::store (left + i, k.apply<Drive, Lanes> (Lanes::load (left + i)));
                Lanes::store (right + i, k.apply<Drive, Lanes> (Lanes::load (right + i)));
            }

            for (; i < numSamples; ++i)
            {
                left[i] = k.apply<Drive, Lanes> (left[i]);
                right[i] = k.apply<Drive, Lanes> (right[i]);
            }
        }
    };
}
}

#pragma GCC diagnostic pop
