#pragma once

#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

#include <immintrin.h>

#include <algorithm>

/** The vector run of stereo filters at rest in series or side by side (QRVTiravo_StereoRun),
    written once for three widths: one path (both channels) per SSE2 vector, two per AVX vector,
    four per AVX-512 vector. A width is a lanes type (Sse2Sections, Avx2Sections, Avx512Sections);
    every lane runs QRVIIRFilter's section (its memories updated as Kernel::step says), with fused
    multiply-adds where the width has them (AVX2 and AVX-512), and a path hands its output to the
    next in double.

    The templates have internal linkage and are compiled for the instruction set of the
    "#pragma GCC target" region the including file puts them in (none for SSE2).

    Audio thread; allocates nothing. */

// The vector types carry may_alias, which a template argument drops; nothing here reads memory
// through a pointer to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace QRVTiravo_StereoKernelHelpers
{
namespace
{
    /** count frames of the channels as pairs of doubles (left, right), one after the other. */
    __attribute__ ((always_inline))
    inline void widenPairs (const float* left, const float* right, double* pairs, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            pairs[2 * k] = (double) left[k];
            pairs[2 * k + 1] = (double) right[k];
        }
    }

    /** The sum of x - x over the lanes of check: 0 when every value it took was finite, else NaN. */
    __attribute__ ((always_inline))
    inline double notFiniteOf (__m128 check) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, check);
        return (double) (lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    }

    /** count pairs (left, right) rounded to float and written out to the channels; returns 0 when
        all came out finite, else NaN. Checked in float: a value beyond its range comes out
        infinite. Two pairs at a time. */
    __attribute__ ((always_inline))
    inline double takeOutPairs (const double* pairs, int count, float* left, float* right) noexcept
    {
        __m128 check = _mm_setzero_ps();
        int k = 0;

        for (; k + 2 <= count; k += 2)
        {
            const __m128d a = _mm_loadu_pd (pairs + 2 * k), b = _mm_loadu_pd (pairs + 2 * k + 2);
            const __m128 l = _mm_cvtpd_ps (_mm_unpacklo_pd (a, b));
            const __m128 r = _mm_cvtpd_ps (_mm_unpackhi_pd (a, b));
            check = _mm_add_ps (check, _mm_add_ps (_mm_sub_ps (l, l), _mm_sub_ps (r, r)));
            // Two floats each, through the unaligned 64-bit store.
            _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (left + k), _mm_castps_si128 (l));
            _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (right + k), _mm_castps_si128 (r));
        }

        for (; k < count; ++k)
        {
            const __m128 pair = _mm_cvtpd_ps (_mm_loadu_pd (pairs + 2 * k));   // its upper lanes are 0
            check = _mm_add_ps (check, _mm_sub_ps (pair, pair));
            left[k] = _mm_cvtss_f32 (pair);
            right[k] = _mm_cvtss_f32 (_mm_shuffle_ps (pair, pair, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        return notFiniteOf (check);
    }
}

    /** One path per vector: lanes left, right. */
    struct Sse2Sections
    {
        static constexpr int paths = 1;
        using D = __m128d;
        using Mask = __m128d;

        #define QRV_SSE2 __attribute__ ((always_inline))
        QRV_SSE2 static D load (const double* p) noexcept        { return _mm_load_pd (p); }
        QRV_SSE2 static void store (double* p, D a) noexcept     { _mm_store_pd (p, a); }
        QRV_SSE2 static D broadcast (double x) noexcept          { return _mm_set1_pd (x); }
        QRV_SSE2 static D add (D a, D b) noexcept                { return _mm_add_pd (a, b); }
        QRV_SSE2 static D sub (D a, D b) noexcept                { return _mm_sub_pd (a, b); }
        QRV_SSE2 static D mul (D a, D b) noexcept                { return _mm_mul_pd (a, b); }
        /** The lanes whose start lies after t, or at or before t - numSamples: idle at step t. */
        QRV_SSE2 static Mask idle (D start, D t, D tLessCount) noexcept
        {
            return _mm_or_pd (_mm_cmpgt_pd (start, t), _mm_cmple_pd (start, tLessCount));
        }
        /** mask ? b : a, lane by lane. */
        QRV_SSE2 static D blend (D a, D b, Mask m) noexcept      { return _mm_or_pd (_mm_and_pd (m, b), _mm_andnot_pd (m, a)); }
        /** a b + c and c - a b: SSE2 has no fused multiply-add, so each rounds twice. */
        QRV_SSE2 static D mulAdd (D a, D b, D c) noexcept        { return _mm_add_pd (_mm_mul_pd (a, b), c); }
        QRV_SSE2 static D negMulAdd (D a, D b, D c) noexcept     { return _mm_sub_pd (c, _mm_mul_pd (a, b)); }
        /** The first path's lanes take the sample pair, the others the lanes of a that are one
            path lower. */
        QRV_SSE2 static D shiftedIn (D, __m128d pair) noexcept   { return pair; }
        /** The last path's pair (left, right). */
        QRV_SSE2 static __m128d lastPair (D a) noexcept          { return a; }
        QRV_SSE2 static void widen (const float* left, const float* right, double* pairs, int count) noexcept
        {
            widenPairs (left, right, pairs, count);
        }
        QRV_SSE2 static double takeOut (const double* pairs, int count, float* left, float* right) noexcept
        {
            return takeOutPairs (pairs, count, left, right);
        }
        #undef QRV_SSE2
    };

    /** Two paths per vector: lanes path j left, right, path j + V left, right. */
    struct Avx2Sections
    {
        static constexpr int paths = 2;
        using D = __m256d;
        using Mask = __m256d;

        #define QRV_AVX2 __attribute__ ((target ("avx2,fma"), always_inline))
        QRV_AVX2 static D load (const double* p) noexcept        { return _mm256_load_pd (p); }
        QRV_AVX2 static void store (double* p, D a) noexcept     { _mm256_store_pd (p, a); }
        QRV_AVX2 static D broadcast (double x) noexcept          { return _mm256_set1_pd (x); }
        QRV_AVX2 static D add (D a, D b) noexcept                { return _mm256_add_pd (a, b); }
        QRV_AVX2 static D sub (D a, D b) noexcept                { return _mm256_sub_pd (a, b); }
        QRV_AVX2 static D mul (D a, D b) noexcept                { return _mm256_mul_pd (a, b); }
        QRV_AVX2 static Mask idle (D start, D t, D tLessCount) noexcept
        {
            return _mm256_or_pd (_mm256_cmp_pd (start, t, _CMP_GT_OQ), _mm256_cmp_pd (start, tLessCount, _CMP_LE_OQ));
        }
        QRV_AVX2 static D blend (D a, D b, Mask m) noexcept      { return _mm256_blendv_pd (a, b, m); }
        /** a b + c and c - a b, each rounded once. */
        QRV_AVX2 static D mulAdd (D a, D b, D c) noexcept        { return _mm256_fmadd_pd (a, b, c); }
        QRV_AVX2 static D negMulAdd (D a, D b, D c) noexcept     { return _mm256_fnmadd_pd (a, b, c); }
        QRV_AVX2 static D shiftedIn (D a, __m128d pair) noexcept
        {
            return _mm256_permute2f128_pd (_mm256_castpd128_pd256 (pair), a, 0x20);
        }
        QRV_AVX2 static __m128d lastPair (D a) noexcept          { return _mm256_extractf128_pd (a, 1); }
        QRV_AVX2 static void widen (const float* left, const float* right, double* pairs, int count) noexcept
        {
            widenPairs (left, right, pairs, count);
        }
        QRV_AVX2 static double takeOut (const double* pairs, int count, float* left, float* right) noexcept
        {
            return takeOutPairs (pairs, count, left, right);
        }
        #undef QRV_AVX2
    };

    /** Four paths per vector: lanes path j, j + V, j + 2 V, j + 3 V, left and right each. */
    struct Avx512Sections
    {
        static constexpr int paths = 4;
        using D = __m512d;
        using Mask = __mmask8;

        #define QRV_AVX512 __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
        QRV_AVX512 static D load (const double* p) noexcept        { return _mm512_load_pd (p); }
        QRV_AVX512 static void store (double* p, D a) noexcept     { _mm512_store_pd (p, a); }
        QRV_AVX512 static D broadcast (double x) noexcept          { return _mm512_set1_pd (x); }
        QRV_AVX512 static D add (D a, D b) noexcept                { return _mm512_add_pd (a, b); }
        QRV_AVX512 static D sub (D a, D b) noexcept                { return _mm512_sub_pd (a, b); }
        QRV_AVX512 static D mul (D a, D b) noexcept                { return _mm512_mul_pd (a, b); }
        QRV_AVX512 static Mask idle (D start, D t, D tLessCount) noexcept
        {
            return (Mask) (_mm512_cmp_pd_mask (start, t, _CMP_GT_OQ) | _mm512_cmp_pd_mask (start, tLessCount, _CMP_LE_OQ));
        }
        QRV_AVX512 static D blend (D a, D b, Mask m) noexcept      { return _mm512_mask_blend_pd (m, a, b); }
        QRV_AVX512 static D mulAdd (D a, D b, D c) noexcept        { return _mm512_fmadd_pd (a, b, c); }
        QRV_AVX512 static D negMulAdd (D a, D b, D c) noexcept     { return _mm512_fnmadd_pd (a, b, c); }
        QRV_AVX512 static D shiftedIn (D a, __m128d pair) noexcept
        {
            const __m512i up = _mm512_setr_epi64 (8, 9, 0, 1, 2, 3, 4, 5);
            return _mm512_permutex2var_pd (a, up, _mm512_castpd128_pd512 (pair));
        }
        QRV_AVX512 static __m128d lastPair (D a) noexcept        { return _mm512_extractf64x2_pd (a, 3); }
        /** widenPairs eight frames at a time. */
        QRV_AVX512 static void widen (const float* left, const float* right, double* pairs, int count) noexcept
        {
            const __m512i low = _mm512_setr_epi64 (0, 8, 1, 9, 2, 10, 3, 11);
            const __m512i high = _mm512_setr_epi64 (4, 12, 5, 13, 6, 14, 7, 15);
            int k = 0;

            for (; k + 8 <= count; k += 8)
            {
                const __m512d l = _mm512_cvtps_pd (_mm256_loadu_ps (left + k));
                const __m512d r = _mm512_cvtps_pd (_mm256_loadu_ps (right + k));
                _mm512_store_pd (pairs + 2 * k, _mm512_permutex2var_pd (l, low, r));
                _mm512_store_pd (pairs + 2 * k + 8, _mm512_permutex2var_pd (l, high, r));
            }

            widenPairs (left + k, right + k, pairs + 2 * k, count - k);
        }
        /** takeOutPairs eight pairs at a time. */
        QRV_AVX512 static double takeOut (const double* pairs, int count, float* left, float* right) noexcept
        {
            const __m512i lefts = _mm512_setr_epi64 (0, 2, 4, 6, 8, 10, 12, 14);
            const __m512i rights = _mm512_setr_epi64 (1, 3, 5, 7, 9, 11, 13, 15);
            __m256 check = _mm256_setzero_ps();
            int k = 0;

            for (; k + 8 <= count; k += 8)
            {
                const __m512d a = _mm512_load_pd (pairs + 2 * k), b = _mm512_load_pd (pairs + 2 * k + 8);
                const __m256 l = _mm512_cvtpd_ps (_mm512_permutex2var_pd (a, lefts, b));
                const __m256 r = _mm512_cvtpd_ps (_mm512_permutex2var_pd (a, rights, b));
                check = _mm256_add_ps (check, _mm256_add_ps (_mm256_sub_ps (l, l), _mm256_sub_ps (r, r)));
                _mm256_storeu_ps (left + k, l);
                _mm256_storeu_ps (right + k, r);
            }

            const __m128 halves = _mm_add_ps (_mm256_castps256_ps128 (check), _mm256_extractf128_ps (check, 1));
            return notFiniteOf (halves) + takeOutPairs (pairs + 2 * k, count - k, left + k, right + k);
        }
        #undef QRV_AVX512
    };

namespace
{
    /** How a run of Count vectors steps (measured in BM_QRVFilterBank at every width).

        Path k works at step t on sample t - skew k: a path takes what the path before it gave
        skew steps earlier. A run of one vector waits on its own chains (the step's sections and
        the move of the last path's output into the next lanes): a skew of two spreads each
        path's wait over two steps, and the sections fold their memory s2 away (Kernel::step),
        which took a tenth off one or two paths side by side at AVX2. In series two vectors keep
        that skew. More vectors, or two side by side, have work enough between the steps of
        one path to hide its wait, and are held up by the number of operations instead: a skew
        of one keeps fewer outputs on their way in registers and fewer steps masked at the
        block's ends (sixteen paths in series a tenth faster at AVX-512, a fifth at AVX2; eight
        side by side a fifth at AVX2), and the sections make s2 every step, which holds one
        vector fewer each than folding it (a third slower at eight paths in series at AVX2).
        A skew of three ran a series of eight paths 4 % slower at AVX-512, 15 % at AVX2. The
        AVX-512 width, taken beyond four paths only, never folds, so it gives the samples of the
        AVX2 width. */
    template <int Count, bool Parallel>
    struct Shape
    {
        static constexpr int skew = Count == 1 || (Count == 2 && ! Parallel) ? 2 : 1;
        static constexpr bool folded = Count == 1;
        /** The steps of outputs (side by side: inputs and sums) on their way besides the latest. */
        static constexpr int pastSteps = skew > 1 ? skew - 1 : 1;
    };

    /** The kernel at one width, over the packed rows of QRVTiravo_StereoRun::Pipeline. */
    template <typename L>
    struct Kernel
    {
        using D = typename L::D;
        using Mask = typename L::Mask;
        static constexpr int paths = L::paths;
        static constexpr int lanes = 2 * paths;
        static constexpr int maximumVectors = (QRVTiravo_StereoRun::maximumPaths + paths - 1) / paths;

        /** The sections of the paths j, j + V, .. of one vector, with c1 = b1 - a1 b0 and
            c2 = b2 - a2 b0 in place of b1 and b2 (see step). Folded, s2 holds c2 x of the step
            before and the memory s2 is s2 - a2 s1Before, s1Before the s1 of the step before. */
        struct Sections
        {
            D b0, c1, c2, a1, a2, s1, s2, s1Before;
        };

        static constexpr int rowsPerVector = 7;

        /** One step of one vector of sections; with Masked set, lanes of the paths idle at this
            step keep their memories. Returns the outputs.
            The memories of QRVIIRFilter's transposed direct form, with y = b0 x + s1 put into
            them: s1' = b1 x + s2 - a1 y = c1 x + s2 - a1 s1, s2' = b2 x - a2 y = c2 x - a2 s1.
            Each memory then waits on one multiply-add after the last, where through y it
            waits on two; the output is off their way. Still s1 waits on s2 and s2 on the s1
            before it: three multiply-adds every two steps. Folded, s2 is never made:
            s1' = c1 x + c2 x(t - 1) - a2 s1(t - 1) - a1 s1, whose a2 term takes the s1 of the step
            before, ready a step earlier, so that s1 waits on one multiply-add a step; the memory
            s2 is made (memoryS2) with the roundings it has when made every step. */
        template <bool Masked, bool Folded>
        __attribute__ ((always_inline))
        static inline D step (Sections& v, D x, Mask idle) noexcept
        {
            const D y = L::mulAdd (v.b0, x, v.s1);
            D s1, s2;

            if constexpr (Folded)
            {
                s1 = L::negMulAdd (v.a1, v.s1, L::negMulAdd (v.a2, v.s1Before, L::mulAdd (v.c1, x, v.s2)));
                s2 = L::mul (v.c2, x);
            }
            else
            {
                s1 = L::negMulAdd (v.a1, v.s1, L::mulAdd (v.c1, x, v.s2));
                s2 = L::negMulAdd (v.a2, v.s1, L::mul (v.c2, x));
            }

            if constexpr (Masked)
            {
                if constexpr (Folded)
                    v.s1Before = L::blend (v.s1, v.s1Before, idle);

                v.s1 = L::blend (s1, v.s1, idle);
                v.s2 = L::blend (s2, v.s2, idle);
            }
            else
            {
                if constexpr (Folded)
                    v.s1Before = v.s1;

                v.s1 = s1;
                v.s2 = s2;
            }

            return y;
        }

        /** The memory s2 of the sections (see step). */
        template <bool Folded>
        __attribute__ ((always_inline))
        static inline D memoryS2 (const Sections& v) noexcept
        {
            if constexpr (Folded)
                return L::negMulAdd (v.a2, v.s1Before, v.s2);
            else
                return v.s2;
        }

        /** Steps whose outputs are held before the last path's pairs are written out. */
        static constexpr int windowSteps = 32;

        /** The pipeline's working set, taken from the packed rows and kept in registers (for a
            count known to the compiler) or on the stack for the whole block.

            Side by side (Parallel) every path works on the input, and the pipeline passes two
            things along instead of one path's output to the next: the inputs (past then holds
            what the paths took; path k takes at step t + 1 what path k - 1 took skew - 1 steps
            before, the same sample) and the running sums of the paths' outputs in double, which
            path 0 starts from 0. */
        template <int Count, bool Parallel>
        struct Work
        {
            static constexpr int sumCount = Parallel ? Count : 1;
            static constexpr int pastSteps = Shape<Count, Parallel>::pastSteps;

            Sections v[Count];
            /** past[d]: the outputs (side by side: the inputs) of the step d + 1 steps before the
                latest (unused at a skew of one). */
            D inputs[Count], past[pastSteps][Count], start[Count];
            /** Side by side: the sums each path adds its output to at the next step, and those
                of the steps before, as past. */
            D sums[sumCount], pastSums[pastSteps][sumCount];
        };

        /** Moves a chain on by a step: each vector's next value is what the vector before it had
            skew - 1 steps before this one (path 0's, first); this step's values join the past
            ones. */
        template <int Skew, int Count, int PastSteps>
        __attribute__ ((always_inline))
        static inline void moveOn (D* next, D (&past)[PastSteps][Count], const D* latest, D first, int numVectors) noexcept
        {
            next[0] = first;

            if constexpr (Skew == 1)
            {
                for (int j = 1; j < numVectors; ++j)
                    next[j] = latest[j - 1];
            }
            else
            {
                for (int j = 1; j < numVectors; ++j)
                    next[j] = past[Skew - 2][j - 1];

                for (int d = Skew - 2; d > 0; --d)
                    for (int j = 0; j < numVectors; ++j)
                        past[d][j] = past[d - 1][j];

                for (int j = 0; j < numVectors; ++j)
                    past[0][j] = latest[j];
            }
        }

        /** What the last vector of a chain had skew - 1 steps before this one. */
        template <int Skew, int Count, int PastSteps>
        __attribute__ ((always_inline))
        static inline D lastOf (const D (&past)[PastSteps][Count], const D* latest, int numVectors) noexcept
        {
            if constexpr (Skew == 1)
                return latest[numVectors - 1];
            else
                return past[Skew - 2][numVectors - 1];
        }

        /** After a step: the next step's inputs, what each vector before gave skew - 1 steps
            before this one (path 0 the next pair, whose input comes as nextPair); then this
            step's outputs join the past ones. Side by side, what the paths took and the sums move
            on instead, and outputs become this step's sums. */
        template <int Count, bool Parallel>
        __attribute__ ((always_inline))
        static inline void handOn (Work<Count, Parallel>& w, D* outputs, __m128d nextPair, int numVectors) noexcept
        {
            constexpr int skew = Shape<Count, Parallel>::skew;

            if constexpr (Parallel)
            {
                for (int j = 0; j < numVectors; ++j)
                    outputs[j] = L::add (w.sums[j], outputs[j]);

                D taken[Count];
                for (int j = 0; j < numVectors; ++j)
                    taken[j] = w.inputs[j];

                const D first = L::shiftedIn (lastOf<skew> (w.past, taken, numVectors), nextPair);
                const D firstSum = L::shiftedIn (lastOf<skew> (w.pastSums, outputs, numVectors), _mm_setzero_pd());
                moveOn<skew> (w.inputs, w.past, taken, first, numVectors);
                moveOn<skew> (w.sums, w.pastSums, outputs, firstSum, numVectors);
            }
            else
            {
                const D first = L::shiftedIn (lastOf<skew> (w.past, outputs, numVectors), nextPair);
                moveOn<skew> (w.inputs, w.past, outputs, first, numVectors);
            }
        }

        /** The pair written out for a step: the last path's output, or side by side the mean of
            the sums (their sum times the float reciprocal of their count, as the one-by-one run
            scales its float sum). */
        template <bool Parallel>
        __attribute__ ((always_inline))
        static inline __m128d outputPair (D lastOutputs, __m128d mean) noexcept
        {
            if constexpr (Parallel)
                return _mm_mul_pd (L::lastPair (lastOutputs), mean);
            else
                return L::lastPair (lastOutputs);
        }

        /** The last path's pairs of the latest steps, taken out of the last vector's outputs a
            step at a time and written out a window at a time, off the steps' own work. Apart
            from Work, whose values the compiler keeps in registers. */
        struct Window
        {
            alignas (64) double pairs[windowSteps][2];
            int count = 0;
            int start = 0;            ///< the sample of pairs[0]
            double notFinite = 0.0;   ///< 0 while every output taken out was finite, else NaN
        };

        /** Writes the last path's pairs held in the window to the output. */
        static void flush (Window& window, float* outLeft, float* outRight) noexcept
        {
            window.notFinite += L::takeOut (&window.pairs[0][0], window.count, outLeft + window.start, outRight + window.start);
            window.start += window.count;
            window.count = 0;
        }

        /** Steps from first to last (exclusive) while some paths idle (filling and draining the
            pipeline): their lanes keep their memories. */
        template <int Count, bool Parallel>
        __attribute__ ((always_inline))
        static inline void runMasked (Work<Count, Parallel>& w, Window& window, int numVectors, const float* inLeft, const float* inRight,
                                      float* outLeft, float* outRight, int numSamples, int first, int last, __m128d mean) noexcept
        {
            if constexpr (Count <= 8)
                numVectors = Count;

            constexpr int skew = Shape<Count, Parallel>::skew;
            constexpr bool folded = Shape<Count, Parallel>::folded;
            const int lastPath = paths * numVectors - 1;
            const D count = L::broadcast ((double) numSamples);
            D outputs[Count] {};

            for (int t = first; t < last; ++t)
            {
                const D tv = L::broadcast ((double) t);
                const D tLessCount = L::sub (tv, count);

                for (int j = 0; j < numVectors; ++j)
                    outputs[j] = step<true, folded> (w.v[j], w.inputs[j], L::idle (w.start[j], tv, tLessCount));

                // Next step: path 0 takes sample t + 1 (while there is one) and the paths V, 2 V,
                // .. what the paths before them gave skew - 1 steps ago; every other vector what
                // the vector before it gave then.
                const int n = std::min (t + 1, numSamples - 1);
                handOn (w, outputs, _mm_setr_pd ((double) inLeft[n], (double) inRight[n]), numVectors);

                if (t >= skew * lastPath)
                {
                    _mm_store_pd (window.pairs[window.count], outputPair<Parallel> (outputs[numVectors - 1], mean));

                    if (++window.count == windowSteps)
                        flush (window, outLeft, outRight);
                }
            }
        }

        /** Steps from first to last (exclusive) while every path works, as runMasked does them,
            a window at a time: the pairs path 0 takes are widened ahead of the window's steps,
            and every step's last pair goes to the window. */
        template <int Count, bool Parallel>
        __attribute__ ((always_inline))
        static inline void runSteady (Work<Count, Parallel>& w, Window& window, int numVectors, const float* inLeft, const float* inRight,
                                      float* outLeft, float* outRight, int numSamples, int first, int last, __m128d mean) noexcept
        {
            if constexpr (Count <= 8)
                numVectors = Count;

            constexpr bool folded = Shape<Count, Parallel>::folded;
            alignas (64) double inputs[windowSteps][2];

            for (int t = first; t < last;)
            {
                const int steps = std::min (windowSteps - window.count, last - t);

                // The samples t + 1 .. t + steps, the last one again past the end.
                const int inRange = std::clamp (numSamples - 1 - t, 0, steps);
                L::widen (inLeft + t + 1, inRight + t + 1, &inputs[0][0], inRange);
                for (int i = inRange; i < steps; ++i)
                {
                    inputs[i][0] = (double) inLeft[numSamples - 1];
                    inputs[i][1] = (double) inRight[numSamples - 1];
                }

                double* pairs = window.pairs[window.count];

                for (int i = 0; i < steps; ++i)
                {
                    D outputs[Count];
                    for (int j = 0; j < numVectors; ++j)
                        outputs[j] = step<false, folded> (w.v[j], w.inputs[j], Mask {});

                    handOn (w, outputs, _mm_load_pd (inputs[i]), numVectors);

                    _mm_store_pd (pairs + 2 * i, outputPair<Parallel> (outputs[numVectors - 1], mean));
                }

                t += steps;
                window.count += steps;
                if (window.count == windowSteps)
                    flush (window, outLeft, outRight);
            }
        }

        template <int Count, bool Parallel>
        static bool runBlock (double* rows, int numVectors, int numStages, const float* inLeft, const float* inRight, float* outLeft,
                              float* outRight, int numSamples) noexcept
        {
            if constexpr (Count <= 8)
                numVectors = Count;

            constexpr int skew = Shape<Count, Parallel>::skew;
            constexpr bool folded = Shape<Count, Parallel>::folded;
            Work<Count, Parallel> w;
            Window window;
            const __m128d mean = _mm_set1_pd ((double) (1.0f / (float) numStages));
            const int lastPath = paths * numVectors - 1;

            for (int j = 0; j < numVectors; ++j)
            {
                const double* r = rows + (size_t) (j * rowsPerVector * lanes);
                const D b0 = L::load (r), a1 = L::load (r + 3 * lanes), a2 = L::load (r + 4 * lanes);
                // Folded, s2 is taken as made with no s1 before it: the first step adds it as it came.
                w.v[j] = { b0, L::negMulAdd (a1, b0, L::load (r + lanes)), L::negMulAdd (a2, b0, L::load (r + 2 * lanes)), a1, a2,
                           L::load (r + 5 * lanes), L::load (r + 6 * lanes), L::broadcast (0.0) };

                alignas (64) double start[lanes];
                for (int lane = 0; lane < lanes; ++lane)
                    start[lane] = (double) (skew * (j + (lane / 2) * numVectors));

                w.start[j] = L::load (start);
                w.inputs[j] = L::broadcast (0.0);
                for (int d = 0; d < Work<Count, Parallel>::pastSteps; ++d)
                    w.past[d][j] = L::broadcast (0.0);

                if constexpr (Parallel)
                {
                    w.sums[j] = L::broadcast (0.0);
                    for (int d = 0; d < Work<Count, Parallel>::pastSteps; ++d)
                        w.pastSums[d][j] = L::broadcast (0.0);
                }
            }

            // The first input: path 0 takes sample 0 at step 0.
            w.inputs[0] = L::shiftedIn (L::broadcast (0.0), _mm_setr_pd ((double) inLeft[0], (double) inRight[0]));

            // Filling and draining, some paths idle: masked; in between every path works.
            const int total = numSamples + skew * lastPath;
            const int fullFrom = std::min (skew * lastPath, total);
            const int fullTo = std::max (fullFrom, numSamples);

            runMasked (w, window, numVectors, inLeft, inRight, outLeft, outRight, numSamples, 0, fullFrom, mean);
            runSteady (w, window, numVectors, inLeft, inRight, outLeft, outRight, numSamples, fullFrom, fullTo, mean);
            runMasked (w, window, numVectors, inLeft, inRight, outLeft, outRight, numSamples, fullTo, total, mean);
            flush (window, outLeft, outRight);

            // Anything not finite in a memory stays there (it reaches the next output or memory
            // of its lane), so the memories at the end and the outputs tell whether all was.
            D check = L::broadcast (window.notFinite);
            D s2[Count];
            for (int j = 0; j < numVectors; ++j)
            {
                s2[j] = memoryS2<folded> (w.v[j]);
                check = L::add (check, L::add (L::sub (w.v[j].s1, w.v[j].s1), L::sub (s2[j], s2[j])));
            }

            alignas (64) double sums[lanes];
            L::store (sums, check);
            double sum = 0.0;
            for (const double s : sums)
                sum += s;

            if (sum != 0.0)
                return false;

            for (int j = 0; j < numVectors; ++j)
            {
                double* r = rows + (size_t) (j * rowsPerVector * lanes);
                L::store (r + 5 * lanes, w.v[j].s1);
                L::store (r + 6 * lanes, s2[j]);
            }

            return true;
        }

        /** QRVTiravo_StereoRun::run at this width, in series or side by side. */
        template <bool Parallel>
        static bool runRouted (double* rows, int numStages, const float* inLeft, const float* inRight, float* outLeft,
                               float* outRight, int numSamples) noexcept
        {
            const int numVectors = (numStages + paths - 1) / paths;
            const auto block = [&] (auto count)
            {
                return runBlock<decltype (count)::value, Parallel> (rows, numVectors, numStages, inLeft, inRight, outLeft, outRight, numSamples);
            };

            switch (numVectors)
            {
                case 1:  return block (std::integral_constant<int, 1> {});
                case 2:  return block (std::integral_constant<int, 2> {});
                case 3:  return block (std::integral_constant<int, 3> {});
                case 4:  return block (std::integral_constant<int, 4> {});
                case 5:  return block (std::integral_constant<int, 5> {});
                case 6:  return block (std::integral_constant<int, 6> {});
                case 7:  return block (std::integral_constant<int, 7> {});
                case 8:  return block (std::integral_constant<int, 8> {});
                default: return block (std::integral_constant<int, maximumVectors> {});
            }
        }

        static bool run (double* rows, int numStages, bool parallel, const float* inLeft, const float* inRight, float* outLeft,
                         float* outRight, int numSamples) noexcept
        {
            if (numSamples <= 0)
                return true;

            return parallel ? runRouted<true> (rows, numStages, inLeft, inRight, outLeft, outRight, numSamples)
                            : runRouted<false> (rows, numStages, inLeft, inRight, outLeft, outRight, numSamples);
        }
    };
}
}

#pragma GCC diagnostic pop
