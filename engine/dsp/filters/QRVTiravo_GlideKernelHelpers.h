#pragma once

#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"
#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"
#include "engine/dsp/filters/QRVTiravo_GlideRun.h"
#include "engine/dsp/filters/QRVTiravo_GlideSpeedHelpers.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

/** The vector run of gliding stereo peaks and shelves in series or side by side
    (QRVTiravo_GlideRun), written once for two widths. AVX2: glides and exact sets four paths per vector (__m128, __m256d),
    sections two paths (both channels each) per __m256d. AVX-512: glides and sets eight paths
    per vector (__m256, __m512d), sections four paths per __m512d. A width is a lanes type
    (Avx2Lanes, Avx512Lanes) that names the vector types, the few operations that differ and the
    form the sections take (Kernel::RunSets); in the same form every lane does the same arithmetic
    at either width.

    Like QRVIIRRecipeHelpers, the templates have internal linkage and are compiled for the
    instruction set of the "#pragma GCC target" region the including file puts them in.

    Audio thread; allocates nothing. */
// The vector types carry may_alias, which a template argument drops; nothing here reads memory
// through a pointer to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace QRVTiravo_GlideKernelHelpers
{
    /** Four lanes: glides in SSE, sets and sections in AVX. */
    struct Avx2Lanes
    {
        static constexpr int count = 4;
        /** Paths run together in one pass over a chunk (see Kernel::passPaths). */
        static constexpr int passPaths = QRVTiravo_GlideRun::maximumPaths;
        /** The sections' form (Kernel::RunSets): side by side the direct one. With sixteen
            registers most sets are read from memory at every step of a pass over many paths; the
            memories' form, which reads the older memory where this one reads the output, ran up to
            a tenth slower there (eight paths in series, four side by side in one pass) and faster
            only with four in series (Avx2SeriesLanes). */
        static constexpr bool memoriesForm = false;
        using F = __m128;
        using I = __m128i;
        using D = __m256d;
        using DMask = __m256d;

        #define QRV_AVX2 __attribute__ ((target ("avx2,fma"), always_inline))
        QRV_AVX2 static F fset (float x) noexcept               { return _mm_set1_ps (x); }
        QRV_AVX2 static F fadd (F a, F b) noexcept              { return _mm_add_ps (a, b); }
        QRV_AVX2 static F fsub (F a, F b) noexcept              { return _mm_sub_ps (a, b); }
        QRV_AVX2 static F fmul (F a, F b) noexcept              { return _mm_mul_ps (a, b); }
        QRV_AVX2 static F fand (F a, F b) noexcept              { return _mm_and_ps (a, b); }
        QRV_AVX2 static F for_ (F a, F b) noexcept              { return _mm_or_ps (a, b); }
        /** mask ? b : a, lane by lane. */
        QRV_AVX2 static F fblend (F a, F b, F mask) noexcept    { return _mm_blendv_ps (a, b, mask); }
        QRV_AVX2 static F fgt (F a, F b) noexcept               { return _mm_cmpgt_ps (a, b); }
        QRV_AVX2 static F flt (F a, F b) noexcept               { return _mm_cmplt_ps (a, b); }
        QRV_AVX2 static F fge (F a, F b) noexcept               { return _mm_cmpge_ps (a, b); }
        QRV_AVX2 static F feq (F a, F b) noexcept               { return _mm_cmpeq_ps (a, b); }
        QRV_AVX2 static int bits (F mask) noexcept              { return _mm_movemask_ps (mask); }
        QRV_AVX2 static F fload (const float* p) noexcept       { return _mm_load_ps (p); }
        QRV_AVX2 static void fstore (float* p, F a) noexcept    { _mm_store_ps (p, a); }

        QRV_AVX2 static I iset (int x) noexcept                 { return _mm_set1_epi32 (x); }
        QRV_AVX2 static I isub (I a, I b) noexcept              { return _mm_sub_epi32 (a, b); }
        QRV_AVX2 static I igt (I a, I b) noexcept               { return _mm_cmpgt_epi32 (a, b); }
        QRV_AVX2 static I ilt (I a, I b) noexcept               { return _mm_cmplt_epi32 (a, b); }
        QRV_AVX2 static I ieq (I a, I b) noexcept               { return _mm_cmpeq_epi32 (a, b); }
        QRV_AVX2 static I ior (I a, I b) noexcept               { return _mm_or_si128 (a, b); }
        QRV_AVX2 static I iand (I a, I b) noexcept              { return _mm_and_si128 (a, b); }
        QRV_AVX2 static I iadd (I a, I b) noexcept              { return _mm_add_epi32 (a, b); }
        QRV_AVX2 static I imin (I a, I b) noexcept              { return _mm_min_epi32 (a, b); }
        QRV_AVX2 static I imax (I a, I b) noexcept              { return _mm_max_epi32 (a, b); }
        QRV_AVX2 static F itof (I a) noexcept                   { return _mm_cvtepi32_ps (a); }
        /** ~a & b. */
        QRV_AVX2 static I iandnot (I a, I b) noexcept           { return _mm_andnot_si128 (a, b); }
        QRV_AVX2 static I iload (const int* p) noexcept         { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
        QRV_AVX2 static void istore (int* p, I a) noexcept      { _mm_store_si128 (reinterpret_cast<__m128i*> (p), a); }
        QRV_AVX2 static F asF (I a) noexcept                    { return _mm_castsi128_ps (a); }
        QRV_AVX2 static I asI (F a) noexcept                    { return _mm_castps_si128 (a); }

        QRV_AVX2 static D dzero() noexcept                      { return _mm256_setzero_pd(); }
        /** a b + c, and c - a b, each rounded once. */
        QRV_AVX2 static D fmadd (D a, D b, D c) noexcept        { return _mm256_fmadd_pd (a, b, c); }
        QRV_AVX2 static D fnmadd (D a, D b, D c) noexcept       { return _mm256_fnmadd_pd (a, b, c); }
        QRV_AVX2 static D dload (const double* p) noexcept      { return _mm256_load_pd (p); }
        QRV_AVX2 static void dstore (double* p, D a) noexcept   { _mm256_store_pd (p, a); }
        QRV_AVX2 static D widen (F a) noexcept                  { return _mm256_cvtps_pd (a); }
        QRV_AVX2 static F narrow (D a) noexcept                 { return _mm256_cvtpd_ps (a); }
        QRV_AVX2 static DMask dmask (F mask) noexcept           { return _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_castps_si128 (mask))); }
        QRV_AVX2 static D dblend (D a, D b, DMask mask) noexcept { return _mm256_blendv_pd (a, b, mask); }
        /** a + b in the lanes of mask, a in the others. */
        QRV_AVX2 static D addWhere (D a, D b, DMask mask) noexcept { return _mm256_blendv_pd (a, _mm256_add_pd (a, b), mask); }
        /** The last path's lanes (left, right). */
        QRV_AVX2 static __m128d lastPair (D a) noexcept         { return _mm256_extractf128_pd (a, 1); }
        QRV_AVX2 static D dabs (D a) noexcept                   { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a); }
        /** low <= x < high, lane by lane. */
        QRV_AVX2 static DMask dbetween (D x, D low, D high) noexcept
        {
            return _mm256_and_pd (_mm256_cmp_pd (x, low, _CMP_GE_OQ), _mm256_cmp_pd (x, high, _CMP_LT_OQ));
        }
        /** Sections: the first path's lanes take the sample pair, the others the lanes of a that
            are one path lower. */
        QRV_AVX2 static D shiftedIn (D a, __m128d pair) noexcept
        {
            return _mm256_permute2f128_pd (_mm256_castpd128_pd256 (pair), a, 0x20);
        }
        /** Lane 2 s + c takes lane j + s numVectors of left (c = 0) or of right (c = 1): a group's
            sets of both channels into the order of section vector j (numVectors 1 or 2). */
        QRV_AVX2 static D sectionOrder (D left, D right, int j, int numVectors) noexcept
        {
            const D low = _mm256_unpacklo_pd (left, right);     // L0 R0 L2 R2
            const D high = _mm256_unpackhi_pd (left, right);    // L1 R1 L3 R3
            if (numVectors == 1)
                return _mm256_permute2f128_pd (low, high, 0x20);
            return j == 0 ? low : high;
        }
        /** A vector of four-lane quarters (lanes 4 q to 4 q + 3 from quarters[q]), and quarter q
            of one: the glides go between the filters and the vectors four lanes at a time. */
        QRV_AVX2 static F fromQuarters (const __m128* quarters) noexcept { return quarters[0]; }
        QRV_AVX2 static __m128 quarter (F a, int) noexcept      { return a; }
        /** Bit l set where lane l of the mask is. */
        QRV_AVX2 static int dbits (DMask mask) noexcept         { return _mm256_movemask_pd (mask); }
        /** A vector of sections from pairs (lanes 2 s and 2 s + 1 from pairs[s]). */
        QRV_AVX2 static D fromPairs (const __m128d* pairs) noexcept { return _mm256_set_m128d (pairs[1], pairs[0]); }
        /** The largest lane (of lanes that are not NaN). */
        QRV_AVX2 static double largest (D a) noexcept
        {
            const __m128d half = _mm_max_pd (_mm256_castpd256_pd128 (a), _mm256_extractf128_pd (a, 1));
            return _mm_cvtsd_f64 (_mm_max_sd (half, _mm_unpackhi_pd (half, half)));
        }
        #undef QRV_AVX2
    };

    /** Four lanes for paths in series: four paths a pass, each pass over what the one before
        gave. Two vectors of sections with their sets and steps fit the sixteen registers; eight
        paths in one pass spilled them at every step (a gliding run of eight paths a tenth faster,
        of sixteen an eighth). Side by side, every path reads the same input, so they keep one
        pass over all.
        A pass of two vectors waits on each step's memories rather than on the registers: in the
        memories' form each waits on one multiply-add where the direct form's wait on two, which
        made a gliding block a tenth shorter (bank benchmark, Morph moving, AVX2 kernels, 1 to 16
        paths; the instance with Morph swept along bent paths 1.48 times a still one, from 1.58). */
    struct Avx2SeriesLanes : Avx2Lanes
    {
        static constexpr int passPaths = 4;
        static constexpr bool memoriesForm = true;
    };

    /** Eight lanes: glides in AVX, sets and sections in AVX-512. */
    struct Avx512Lanes
    {
        static constexpr int count = 8;
        static constexpr int passPaths = 8;
        /** The memories' form (Kernel::RunSets): a gliding run of eight paths a few hundredths
            faster. */
        static constexpr bool memoriesForm = true;
        using F = __m256;
        using I = __m256i;
        using D = __m512d;
        using DMask = __mmask8;

        #define QRV_AVX512 __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
        QRV_AVX512 static F fset (float x) noexcept               { return _mm256_set1_ps (x); }
        QRV_AVX512 static F fadd (F a, F b) noexcept              { return _mm256_add_ps (a, b); }
        QRV_AVX512 static F fsub (F a, F b) noexcept              { return _mm256_sub_ps (a, b); }
        QRV_AVX512 static F fmul (F a, F b) noexcept              { return _mm256_mul_ps (a, b); }
        QRV_AVX512 static F fand (F a, F b) noexcept              { return _mm256_and_ps (a, b); }
        QRV_AVX512 static F for_ (F a, F b) noexcept              { return _mm256_or_ps (a, b); }
        QRV_AVX512 static F fblend (F a, F b, F mask) noexcept    { return _mm256_blendv_ps (a, b, mask); }
        QRV_AVX512 static F fgt (F a, F b) noexcept               { return _mm256_cmp_ps (a, b, _CMP_GT_OS); }
        QRV_AVX512 static F flt (F a, F b) noexcept               { return _mm256_cmp_ps (a, b, _CMP_LT_OS); }
        QRV_AVX512 static F fge (F a, F b) noexcept               { return _mm256_cmp_ps (a, b, _CMP_GE_OS); }
        QRV_AVX512 static F feq (F a, F b) noexcept               { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
        QRV_AVX512 static int bits (F mask) noexcept              { return _mm256_movemask_ps (mask); }
        QRV_AVX512 static F fload (const float* p) noexcept       { return _mm256_load_ps (p); }
        QRV_AVX512 static void fstore (float* p, F a) noexcept    { _mm256_store_ps (p, a); }

        QRV_AVX512 static I iset (int x) noexcept                 { return _mm256_set1_epi32 (x); }
        QRV_AVX512 static I isub (I a, I b) noexcept              { return _mm256_sub_epi32 (a, b); }
        QRV_AVX512 static I igt (I a, I b) noexcept               { return _mm256_cmpgt_epi32 (a, b); }
        QRV_AVX512 static I ilt (I a, I b) noexcept               { return _mm256_cmpgt_epi32 (b, a); }
        QRV_AVX512 static I ieq (I a, I b) noexcept               { return _mm256_cmpeq_epi32 (a, b); }
        QRV_AVX512 static I ior (I a, I b) noexcept               { return _mm256_or_si256 (a, b); }
        QRV_AVX512 static I iand (I a, I b) noexcept              { return _mm256_and_si256 (a, b); }
        QRV_AVX512 static I iadd (I a, I b) noexcept              { return _mm256_add_epi32 (a, b); }
        QRV_AVX512 static I imin (I a, I b) noexcept              { return _mm256_min_epi32 (a, b); }
        QRV_AVX512 static I imax (I a, I b) noexcept              { return _mm256_max_epi32 (a, b); }
        QRV_AVX512 static F itof (I a) noexcept                   { return _mm256_cvtepi32_ps (a); }
        QRV_AVX512 static I iandnot (I a, I b) noexcept           { return _mm256_andnot_si256 (a, b); }
        QRV_AVX512 static I iload (const int* p) noexcept         { return _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)); }
        QRV_AVX512 static void istore (int* p, I a) noexcept      { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), a); }
        QRV_AVX512 static F asF (I a) noexcept                    { return _mm256_castsi256_ps (a); }
        QRV_AVX512 static I asI (F a) noexcept                    { return _mm256_castps_si256 (a); }

        QRV_AVX512 static D dzero() noexcept                      { return _mm512_setzero_pd(); }
        QRV_AVX512 static D fmadd (D a, D b, D c) noexcept        { return _mm512_fmadd_pd (a, b, c); }
        QRV_AVX512 static D fnmadd (D a, D b, D c) noexcept       { return _mm512_fnmadd_pd (a, b, c); }
        QRV_AVX512 static D dload (const double* p) noexcept      { return _mm512_load_pd (p); }
        QRV_AVX512 static void dstore (double* p, D a) noexcept   { _mm512_store_pd (p, a); }
        QRV_AVX512 static D widen (F a) noexcept                  { return _mm512_cvtps_pd (a); }
        QRV_AVX512 static F narrow (D a) noexcept                 { return _mm512_cvtpd_ps (a); }
        QRV_AVX512 static DMask dmask (F mask) noexcept           { return (__mmask8) _mm256_movemask_ps (mask); }
        QRV_AVX512 static D dblend (D a, D b, DMask mask) noexcept { return _mm512_mask_blend_pd (mask, a, b); }
        QRV_AVX512 static D addWhere (D a, D b, DMask mask) noexcept { return _mm512_mask_add_pd (a, mask, a, b); }
        QRV_AVX512 static __m128d lastPair (D a) noexcept         { return _mm512_extractf64x2_pd (a, 3); }
        QRV_AVX512 static D dabs (D a) noexcept                   { return _mm512_andnot_pd (_mm512_set1_pd (-0.0), a); }
        QRV_AVX512 static DMask dbetween (D x, D low, D high) noexcept
        {
            return (__mmask8) (_mm512_cmp_pd_mask (x, low, _CMP_GE_OQ) & _mm512_cmp_pd_mask (x, high, _CMP_LT_OQ));
        }
        /** Lane 2 s + c takes lane j + s numVectors of left (c = 0) or of right (c = 1): a group's
            sets of both channels into the order of section vector j. */
        QRV_AVX512 static D sectionOrder (D left, D right, int j, int numVectors) noexcept
        {
            const __m512i slot = _mm512_setr_epi64 (0, 0, 1, 1, 2, 2, 3, 3);
            const __m512i channel = _mm512_setr_epi64 (0, 8, 0, 8, 0, 8, 0, 8);
            const __m512i index = _mm512_add_epi64 (_mm512_add_epi64 (_mm512_mullo_epi64 (slot, _mm512_set1_epi64 (numVectors)), channel),
                                                    _mm512_set1_epi64 (j));
            return _mm512_permutex2var_pd (left, index, right);
        }
        QRV_AVX512 static D shiftedIn (D a, __m128d pair) noexcept
        {
            const __m512i up = _mm512_setr_epi64 (8, 9, 0, 1, 2, 3, 4, 5);
            return _mm512_permutex2var_pd (a, up, _mm512_castpd128_pd512 (pair));
        }
        QRV_AVX512 static F fromQuarters (const __m128* quarters) noexcept { return _mm256_set_m128 (quarters[1], quarters[0]); }
        QRV_AVX512 static __m128 quarter (F a, int q) noexcept
        {
            return q == 0 ? _mm256_castps256_ps128 (a) : _mm256_extractf128_ps (a, 1);
        }
        QRV_AVX512 static int dbits (DMask mask) noexcept         { return (int) mask; }
        QRV_AVX512 static D fromPairs (const __m128d* pairs) noexcept
        {
            return _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_set_m128d (pairs[1], pairs[0])), _mm256_set_m128d (pairs[3], pairs[2]), 1);
        }
        QRV_AVX512 static double largest (D a) noexcept         { return _mm512_reduce_max_pd (a); }
        #undef QRV_AVX512
    };

namespace
{
    using Filter = QRVTiravo_PathSet::Filter;
    using Stage = QRVTiravo_PathSet::Stage;

    // The limits of QRVIIRCoefficients::setCoefficients.
    using QRVIIRCoefficientsDefines::pi;
    constexpr double lowestRecipeFrequency = QRVIIRCoefficientsDefines::lowestFrequency;
    using QRVIIRCoefficientsDefines::highestFrequencyRatio;
    using QRVIIRCoefficientsDefines::lowestQ;
    using QRVIIRCoefficientsDefines::highestQ;
    using QRVIIRCoefficientsDefines::defaultQ;
    using QRVIIRCoefficientsDefines::lowestGain;
    using QRVIIRCoefficientsDefines::highestGain;

    constexpr int modeBit (QRVFilterMode mode) { return 1 << (int) mode; }

    /** A stride of the ramps' steps goes at most one step off per leadSteps steps of a segment
        (steps): four-step strides (1.5 steps off) from shortestFourStrides steps on, two-step
        ones from half leadSteps. */
    constexpr int leadSteps = 64;
    constexpr int shortestFourStrides = 3 * leadSteps / 2;

    /** Path k works at step t on sample t - skew k: a path takes what the path before it gave
        skew steps earlier, so that the wait for a section's result and its rounding to float is
        spread over two steps rather than held up by one. */
    constexpr int skew = 2;

    /** The kernel at one width. */
    template <typename L>
    struct Kernel
    {
        using F = typename L::F;
        using I = typename L::I;
        using D = typename L::D;
        using DMask = typename L::DMask;
        using Sets = QRVIIRRecipeHelpers::Sets<D>;

        /** Paths per vector of glides and sets, and per vector of sections. */
        static constexpr int lanes = L::count;
        static constexpr int sectionPaths = lanes / 2;
        /** Paths run together in one pass over a chunk; more run in passes one after another,
            each over what the one before gave. Eight paths at AVX-512 are two vectors of sections,
            whose sets, steps and memories with the pipeline's inputs nearly fill the 32
            registers: more at once would spill them to memory on every step. */
        static constexpr int maximumPaths = L::passPaths;
        static constexpr int maximumPasses = (QRVTiravo_GlideRun::maximumPaths + maximumPaths - 1) / maximumPaths;
        static constexpr int maximumGroups = maximumPaths / lanes;
        static constexpr int maximumVectors = maximumPaths / sectionPaths;

        /** One glide of a group's paths: QRVSmoothedValue's chosen ramp, lane by lane. */
        struct Ramp
        {
            F value, target, step;
            I countdown;
        };

        /** The glides of a group of paths (path g lanes + lane), and what their sets are made
            from. */
        struct Glides
        {
            Ramp ramps[4];              // frequency (multiplicative), Q, gain, spread
            I path;                     // the path of each lane
            F tickingMask;              // lanes whose filter ticks in this run
            F highestFrequency;
            D twoPiOverRate, highestRecipeFrequency;
            DMask peakLanes, highShelfLanes, tickingLanes;
            int modes;                  // bit m set when some lane has mode m
            int ticking;                // bit l set when lane l's filter ticks in this run
            int endingLanes;            // bit l set when lane l's glides may end within the run (findGlideEnds)
        };

        /** A set in the form the sections run it (L::memoriesForm). In the memories' form
            y = b0 x + s1 is put into the memories of the transposed direct form:
            s1' = b1 x + s2 - a1 y = c1 x + s2 - a1 s1 and s2' = b2 x - a2 y = c2 x - a2 s1, so
            c1 = b1 - a1 b0 and c2 = b2 - a2 b0, and each memory waits on one multiply-add after
            the last rather than two (through y). In the direct form c1 = b1 and c2 = b2. The
            ramps run in the sections' form: a1 and a2 move on a straight line either way (so
            every set on a ramp stays stable); in the memories' form b1 and b2 move on a gentle
            curve between the same exact sets, which keeps the response as close to the exact
            glide's (QRVTiravoGlideRampTest). */
        struct RunSets
        {
            D b0, c1, c2, a1, a2;
        };

        /** The sections of the paths j, j + P, .. (P vectors), both channels each. A missing
            path passes its input on (b0 = 1, the rest 0). */
        struct Sections
        {
            D b0, c1, c2, a1, a2;
            D s1, s2;
        };

        /** The step each coefficient of a vector of sections takes per sample. Kept in memory
            (the window), apart from the sections, which the compiler keeps in registers from step
            to step: the steps read them from memory (the window's stores may, to the compiler,
            write there), where in registers they left the masked steps too few, and those stored
            every set and memory to the stack at every step. */
        struct SetSteps
        {
            D db0, dc1, dc2, da1, da2;
        };

        /** Where a run reads its input and writes its output (the same channels, or others). */
        struct Io
        {
            const float* inLeft;
            const float* inRight;
            float* outLeft;
            float* outRight;
        };

        /** Steps whose outputs are held before the last path's pairs are written out. The
            sections' registers are stored and loaded back around each write-out: 64 rather than
            32 took a few hundredths off a gliding instance's block (128 no more). */
        static constexpr int windowSteps = 64;

        /** The last path's pairs of the latest steps, taken out of the last vector's outputs a
            step at a time and written out a window at a time, off the steps' own work, and
            checked on the way; and the input pairs of the next steps, widened to double a window
            at a time.
            The pairs fill two halves in turn, and a half is written out only once the other is
            full (or nearly): read right after the steps stored them, the latest pairs would wait
            for the stores to reach the cache (a wide load cannot take them from the narrow stores
            still on their way). */
        struct Window
        {
            alignas (64) double pairs[2 * windowSteps][2];
            int count = 0;            ///< the pairs in the half being filled
            int half = 0;             ///< the half being filled: pairs from half windowSteps on
            int olderCount = 0;       ///< the pairs in the other half not yet written out
            int start = 0;            ///< the sample of the oldest pair held
            /** 0 in every lane while every output taken out was finite, else NaN in some: summed
                lane by lane, and looked at once the run is over. */
            __m128 notFinite {};

            alignas (64) double inputPairs[windowSteps][2];
            int inputStart = 0;       ///< the sample of inputPairs[0]

            /** The steps of the segment the sections run (beginSegment), by vector. Here rather
                than in the run: past the pairs within one 4 KB, the steps' loads of them never
                match a pair just stored in an address's low 12 bits, which can hold a load back
                until the store is done. */
            alignas (64) SetSteps setSteps[maximumVectors];

            double scale = 1.0;       ///< side by side: what the sum of the paths' pairs is scaled by
            bool accumulate = false;  ///< side by side, a later pass: added to the output already there
        };

        /** The input pairs from sample first (below numSamples) on, as many as the window holds,
            into the window; where the samples end before it is full, the last one once more. */
        static void fillInput (Window& window, const Io& io, int first, int numSamples) noexcept
        {
            const float* inLeft = io.inLeft + first;
            const float* inRight = io.inRight + first;
            const int count = std::min (windowSteps, numSamples - first);
            int k = 0;

            if constexpr (L::count == 8)
            {
                // Eight pairs at once: eight lefts and eight rights interleaved in double.
                const __m512i low = _mm512_setr_epi64 (0, 8, 1, 9, 2, 10, 3, 11);
                const __m512i high = _mm512_setr_epi64 (4, 12, 5, 13, 6, 14, 7, 15);

                for (; k + 8 <= count; k += 8)
                {
                    const __m512d left = _mm512_cvtps_pd (_mm256_loadu_ps (inLeft + k));
                    const __m512d right = _mm512_cvtps_pd (_mm256_loadu_ps (inRight + k));
                    _mm512_store_pd (window.inputPairs[k], _mm512_permutex2var_pd (left, low, right));
                    _mm512_store_pd (window.inputPairs[k + 4], _mm512_permutex2var_pd (left, high, right));
                }
            }

            for (; k + 4 <= count; k += 4)
            {
                const __m256d left = _mm256_cvtps_pd (_mm_loadu_ps (inLeft + k));
                const __m256d right = _mm256_cvtps_pd (_mm_loadu_ps (inRight + k));
                const __m256d even = _mm256_unpacklo_pd (left, right);   // pairs k and k + 2
                const __m256d odd = _mm256_unpackhi_pd (left, right);    // pairs k + 1 and k + 3
                _mm256_store_pd (window.inputPairs[k], _mm256_permute2f128_pd (even, odd, 0x20));
                _mm256_store_pd (window.inputPairs[k + 2], _mm256_permute2f128_pd (even, odd, 0x31));
            }

            for (; k < count; ++k)
            {
                window.inputPairs[k][0] = (double) inLeft[k];
                window.inputPairs[k][1] = (double) inRight[k];
            }

            // Path 0 takes the last pair again past the end (steps).
            if (count < windowSteps)
            {
                window.inputPairs[count][0] = window.inputPairs[count - 1][0];
                window.inputPairs[count][1] = window.inputPairs[count - 1][1];
            }

            window.inputStart = first;
        }

        /** The half being filled is full (or has no room for the next steps): the other half's
            pairs are written out, and it takes the next ones. Inline, as writeOut: a call among
            the steps had every vector register the sections hold saved and loaded back around it
            (a call keeps none). */
        template <bool Parallel>
        __attribute__ ((always_inline))
        static inline void turn (Window& window, const Io& io) noexcept
        {
            writeOut<Parallel> (window, io, window.pairs + (1 - window.half) * windowSteps, window.olderCount);
            window.olderCount = window.count;
            window.half = 1 - window.half;
            window.count = 0;
        }

        /** Writes every pair held in the window to the output, oldest first. */
        template <bool Parallel>
        static void flush (Window& window, const Io& io) noexcept
        {
            writeOut<Parallel> (window, io, window.pairs + (1 - window.half) * windowSteps, window.olderCount);
            writeOut<Parallel> (window, io, window.pairs + window.half * windowSteps, window.count);
            window.olderCount = 0;
            window.count = 0;
        }

        /** Writes count pairs of the window to the output from its start on (side by side, adds
            them to it where the window accumulates). */
        template <bool Parallel>
        __attribute__ ((always_inline))
        static inline void writeOut (Window& window, const Io& io, const double (*pairs)[2], int count) noexcept
        {
            float* outLeft = io.outLeft + window.start;
            float* outRight = io.outRight + window.start;
            const bool accumulate = Parallel && window.accumulate;

            // x - x is 0 but for infinities and NaN, which give NaN; summed in vectors (two sums in
            // turn), so that the sums wait neither on the stores nor on each other. Checked in
            // float: a sample beyond its range comes out infinite.
            __m128 checkA = _mm_setzero_ps(), checkB = _mm_setzero_ps();

            auto twoPairs = [&] (int k, __m128& check) __attribute__ ((always_inline))
            {
                // Left, right, left, right as left, left, right, right.
                const __m128 two = _mm256_cvtpd_ps (_mm256_load_pd (pairs[k]));
                __m128 byChannel = _mm_shuffle_ps (two, two, _MM_SHUFFLE (3, 1, 2, 0));

                if (accumulate)
                {
                    const __m128 there = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (outLeft + k)),
                                                       reinterpret_cast<const __m64*> (outRight + k));
                    byChannel = _mm_add_ps (byChannel, there);
                }

                check = _mm_add_ps (check, _mm_sub_ps (byChannel, byChannel));
                _mm_storel_pi (reinterpret_cast<__m64*> (outLeft + k), byChannel);
                _mm_storeh_pi (reinterpret_cast<__m64*> (outRight + k), byChannel);
            };

            int k = 0;

            if constexpr (L::count == 8)
            {
                // Eight pairs at once, sorted into eight lefts and eight rights in double; then
                // four: left, right, .. as four lefts, then four rights.
                __m256 check = _mm256_setzero_ps();
                const __m512i lefts = _mm512_setr_epi64 (0, 2, 4, 6, 8, 10, 12, 14);
                const __m512i rights = _mm512_setr_epi64 (1, 3, 5, 7, 9, 11, 13, 15);

                for (; k + 8 <= count; k += 8)
                {
                    const __m512d a = _mm512_load_pd (pairs[k]), b = _mm512_load_pd (pairs[k + 4]);
                    __m256 left = _mm512_cvtpd_ps (_mm512_permutex2var_pd (a, lefts, b));
                    __m256 right = _mm512_cvtpd_ps (_mm512_permutex2var_pd (a, rights, b));

                    if (accumulate)
                    {
                        left = _mm256_add_ps (left, _mm256_loadu_ps (outLeft + k));
                        right = _mm256_add_ps (right, _mm256_loadu_ps (outRight + k));
                    }

                    check = _mm256_add_ps (check, _mm256_add_ps (_mm256_sub_ps (left, left), _mm256_sub_ps (right, right)));
                    _mm256_storeu_ps (outLeft + k, left);
                    _mm256_storeu_ps (outRight + k, right);
                }

                const __m256i byChannelOrder = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);

                for (; k + 4 <= count; k += 4)
                {
                    const __m256 four = _mm512_cvtpd_ps (_mm512_load_pd (pairs[k]));
                    __m256 byChannel = _mm256_permutevar8x32_ps (four, byChannelOrder);

                    if (accumulate)
                        byChannel = _mm256_add_ps (byChannel, _mm256_set_m128 (_mm_loadu_ps (outRight + k), _mm_loadu_ps (outLeft + k)));

                    check = _mm256_add_ps (check, _mm256_sub_ps (byChannel, byChannel));
                    _mm_storeu_ps (outLeft + k, _mm256_castps256_ps128 (byChannel));
                    _mm_storeu_ps (outRight + k, _mm256_extractf128_ps (byChannel, 1));
                }

                checkA = _mm_add_ps (_mm256_castps256_ps128 (check), _mm256_extractf128_ps (check, 1));
            }

            for (; k + 4 <= count; k += 4)
            {
                twoPairs (k, checkA);
                twoPairs (k + 2, checkB);
            }

            if (k + 2 <= count)
            {
                twoPairs (k, checkA);
                k += 2;
            }

            if (k < count)
            {
                __m128 pair = _mm_cvtpd_ps (_mm_load_pd (pairs[k]));
                if (accumulate)
                    pair = _mm_add_ps (pair, _mm_setr_ps (outLeft[k], outRight[k], 0.0f, 0.0f));
                checkB = _mm_add_ps (checkB, _mm_sub_ps (pair, pair));   // its upper lanes are 0
                outLeft[k] = _mm_cvtss_f32 (pair);
                outRight[k] = _mm_cvtss_f32 (_mm_movehdup_ps (pair));
            }

            window.notFinite = _mm_add_ps (window.notFinite, _mm_add_ps (checkA, checkB));
            window.start += count;
        }

        /** A group's exact sets at a segment's end, half made: what the recipe takes from the
            glides, the sines and cosines of the frequencies and the root of the gain, without the
            recipe's division and what follows it (prepareAngles, finishSegment). */
        struct HalfMadeSets
        {
            QRVIIRRecipeHelpers::SinCos<D> left, right;
            D Q, gain, A;
            D inverseCount;
            /** The ticks each lane takes up to the segment's end (ticksOf from step 0), and where
                each glide then stands (valueAhead; while moves): for the run's last segment, where
                tickAhead moves the glides on to. */
            I ticks;
            F values[4];
            bool moves;                 ///< some glide moves by the segment's end
            bool sameChannels;          ///< the right channel's frequencies are the left's
        };

        /** A run: its paths, their glides, and the exact sets at the end of the segment prepared
            last, by channel, coefficient and path. runPass fills in every member before it is
            read: none has a default, so that the passes a run does not take cost nothing to
            make. */
        struct Run
        {
            int numPaths, numGroups, numVectors, numSamples, total, interval;
            int intervalAcrossAStop;
            bool parallel;            ///< the paths side by side, each on the input

            /** The steps right after a glide's last tick or a frequency's reaching the top clamp,
                in order: a segment ends there, so that no ramp runs across the corner where a
                set stops moving (findGlideEnds). */
            int glideEnds[10 * maximumPaths];
            int numGlideEnds;
            Filter* filters[maximumPaths];    ///< null for the pads that fill the last group
            Glides glides[maximumGroups];
            alignas (64) double sets[2][5][maximumPaths];
            alignas (64) double inverseCounts[maximumPaths];
            /** The segment after the one prepared last, half made (prepareAngles). */
            HalfMadeSets halfMade[maximumGroups];
            /** Where the first segment ends (nextBoundary from step 0). */
            int firstSegmentEnd;
        };

        static I izero() noexcept { return L::iset (0); }
        static F fzero() noexcept { return L::fset (0.0f); }

        //==============================================================================
        // Glides and exact sets, a group of paths per vector.

        /** Where a ramp stands, as its ticks give it: its value while it runs, its target once
            it has stopped. */
        __attribute__ ((always_inline))
        static inline F valueOf (const Ramp& ramp) noexcept
        {
            return L::fblend (ramp.target, ramp.value, L::asF (L::igt (ramp.countdown, izero())));
        }

        /** getNextValue in the lanes of mask. */
        __attribute__ ((always_inline))
        static inline void tick (Ramp& ramp, F mask, bool multiplicative) noexcept
        {
            const F running = L::asF (L::igt (ramp.countdown, izero()));
            const F advancing = L::fand (mask, running);

            if (L::bits (advancing) == 0)
                return;

            const I countdown = L::isub (ramp.countdown, L::iset (1));
            const F reached = L::asF (L::ieq (countdown, izero()));
            const F stepped = multiplicative ? L::fmul (ramp.value, ramp.step) : L::fadd (ramp.value, ramp.step);
            const F next = L::fblend (stepped, ramp.target, reached);
            ramp.value = L::fblend (ramp.value, next, advancing);
            ramp.countdown = L::asI (L::fblend (L::asF (ramp.countdown), L::asF (countdown), advancing));
        }

        /** Every glide's tick in the lanes of mask. */
        __attribute__ ((always_inline))
        static inline void tickAll (Glides& g, F mask) noexcept
        {
            tick (g.ramps[Filter::frequencyIndex], mask, true);
            tick (g.ramps[Filter::qIndex], mask, false);
            tick (g.ramps[Filter::gainIndex], mask, false);
            tick (g.ramps[Filter::spreadIndex], mask, false);
        }

        /** Where a ramp stands after ahead more ticks, lane by lane: its target once it gets
            there, else the value its steps lead to, worked out in double without going through
            every tick (neither the exact sets at the ends of segments nor the glides moved on in
            one go, tickAhead, need be bit for bit those of the ticks). */
        __attribute__ ((always_inline))
        static inline F valueAhead (const Ramp& ramp, I ahead, int most, bool multiplicative) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            const F arrives = L::asF (L::igt (ahead, L::isub (ramp.countdown, L::iset (1))));

            if (L::bits (L::asF (L::igt (ramp.countdown, izero()))) == 0)
                return ramp.target;

            D value = L::widen (ramp.value);

            if (multiplicative)
            {
                // step^ahead by its binary digits.
                D power = L::widen (ramp.step);
                for (int bit = 1; bit <= most; bit <<= 1)
                {
                    const F set = L::asF (L::ieq (L::iand (ahead, L::iset (bit)), L::iset (bit)));
                    value = L::dblend (value, mul (value, power), L::dmask (set));
                    power = mul (power, power);
                }
            }
            else
            {
                value = add (value, mul (L::widen (ramp.step), L::widen (L::itof (ahead))));
            }

            return L::fblend (L::narrow (value), ramp.target, arrives);
        }

        /** QRVMultiFilter's frequency clamp: NaN and below the lowest to the lowest, above the
            highest to the highest. */
        __attribute__ ((always_inline))
        static inline F clampFrequency (F frequency, F highest) noexcept
        {
            const F lowest = L::fset (Filter::lowestFrequency);
            const F belowHighest = L::fblend (highest, frequency, L::flt (frequency, highest));
            return L::fblend (lowest, belowHighest, L::fge (frequency, lowest));
        }

        __attribute__ ((always_inline))
        static inline Sets blend (const Sets& a, const Sets& b, DMask takeB) noexcept
        {
            return { L::dblend (a.b0, b.b0, takeB), L::dblend (a.b1, b.b1, takeB), L::dblend (a.b2, b.b2, takeB),
                     L::dblend (a.a1, b.a1, takeB), L::dblend (a.a2, b.a2, takeB) };
        }

        /** The recipe's sine and cosine of a group's lanes for one channel's frequencies. */
        __attribute__ ((always_inline))
        static inline QRVIIRRecipeHelpers::SinCos<D> anglesOf (const Glides& g, F frequency) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            return sinCos (clamp (L::widen (frequency), c<D> (lowestRecipeFrequency), g.highestRecipeFrequency), g.twoPiOverRate);
        }

        /** The recipe's sets from the sine and cosine, Q, gain and its root, each lane by its own
            mode. */
        __attribute__ ((always_inline))
        static inline Sets setsFrom (const Glides& g, const QRVIIRRecipeHelpers::SinCos<D>& sc, D Q, D gain, D A) noexcept
        {
            using namespace QRVIIRRecipeHelpers;

            if (g.modes == modeBit (QRVFilterMode::peak))
                return peak (sc, Q, gain, A);

            Sets sets = shelf (true, sc, Q, A);

            if ((g.modes & modeBit (QRVFilterMode::highShelf)) != 0)
                sets = blend (sets, shelf (false, sc, Q, A), g.highShelfLanes);

            if ((g.modes & modeBit (QRVFilterMode::peak)) != 0)
                sets = blend (sets, peak (sc, Q, gain, A), g.peakLanes);

            return sets;
        }

        /** The exact sets of both channels where the glides stand, as QRVMultiFilter's tick
            makes them, up to the recipe's division (setsFrom finishes them): the spread split,
            the frequency clamp, Q and gain sanitised, the sines and cosines and the gain's root. */
        __attribute__ ((always_inline))
        static inline void halfMake (const Glides& g, F frequency, F q, F gain, F spread, HalfMadeSets& half) noexcept
        {
            // Positive spread: left f - 0.5 f s, right f + 2 f s; negative: left f - 2 f s, right
            // f + 0.5 f s; otherwise (NaN too) both f.
            const F positive = L::fgt (spread, fzero());
            const F negative = L::flt (spread, fzero());
            F leftFrequency = frequency, rightFrequency = frequency;

            if (L::bits (L::for_ (positive, negative)) != 0)
            {
                const F half = L::fmul (L::fmul (L::fset (0.5f), frequency), spread);
                const F twice = L::fmul (L::fmul (L::fset (2.0f), frequency), spread);
                leftFrequency = L::fblend (frequency, L::fsub (frequency, half), positive);
                rightFrequency = L::fblend (frequency, L::fadd (frequency, twice), positive);
                leftFrequency = L::fblend (leftFrequency, L::fsub (frequency, twice), negative);
                rightFrequency = L::fblend (rightFrequency, L::fadd (frequency, half), negative);
            }

            leftFrequency = clampFrequency (leftFrequency, g.highestFrequency);
            rightFrequency = clampFrequency (rightFrequency, g.highestFrequency);

            half.Q = QRVIIRRecipeHelpers::sanitised (L::widen (q), defaultQ, lowestQ, highestQ);
            half.gain = QRVIIRRecipeHelpers::sanitised (L::widen (gain), 1.0, lowestGain, highestGain);
            half.A = QRVIIRRecipeHelpers::sqrt (half.gain);
            half.left = anglesOf (g, leftFrequency);
            half.sameChannels = L::bits (L::feq (leftFrequency, rightFrequency)) == (1 << lanes) - 1;
            if (! half.sameChannels)
                half.right = anglesOf (g, rightFrequency);
        }

        /** A group's exact sets into run.sets, in the lanes whose filter ticks. */
        static void storeSets (Run& run, int j, const Sets (&channels)[2]) noexcept
        {
            const Glides& g = run.glides[j];

            for (int channel = 0; channel < 2; ++channel)
            {
                double* into[5];
                for (int c = 0; c < 5; ++c)
                    into[c] = run.sets[channel][c] + j * lanes;

                const Sets before { L::dload (into[0]), L::dload (into[1]), L::dload (into[2]), L::dload (into[3]), L::dload (into[4]) };
                const Sets after = blend (before, channels[channel], g.tickingLanes);
                L::dstore (into[0], after.b0);
                L::dstore (into[1], after.b1);
                L::dstore (into[2], after.b2);
                L::dstore (into[3], after.a1);
                L::dstore (into[4], after.a2);
            }
        }

        /** The steps where every path works, first to last (exclusive): from the step after the
            last path's first sample (which it takes masked) to the first path's last sample.
            Before and after, the steps fill and drain the pipeline. */
        struct FullSteps
        {
            int first, last;
        };

        static FullSteps fullStepsOf (const Run& run) noexcept
        {
            // The last path takes its first sample at step skew x its index: total - numSamples.
            const int first = std::min (run.total - run.numSamples + 1, run.total);
            return { first, std::max (first, run.numSamples) };
        }

        /** Where the segment that starts at step t ends: the steps up to the next glide's end (or
            the last step) go in as few segments as the control interval allows, none longer than
            the interval, each ending on the beat of the steps' four-step strides where it can.
            They are as long as one another within a few steps where that gives each four-step
            strides (steps: shortestFourStrides steps where every path works); a short one left
            over at the end would take its steps one or two at a time where the others take four.
            Where even ones would each fall short of that, each but the last takes as many steps
            as its four-step strides need, as far as the interval and the count allow: fewer steps
            then take two-step strides (with the bent segments' fast glides of the instance
            benchmark, a tenth of all the steps rather than a fifth). */
        static int nextBoundary (const Run& run, int t) noexcept
        {
            int end = run.total;
            for (int i = 0; i < run.numGlideEnds; ++i)
                if (run.glideEnds[i] > t)
                {
                    end = std::min (end, run.glideEnds[i]);
                    break;
                }

            const int span = end - t;
            const int count = (span + run.interval - 1) / run.interval;
            if (count <= 1)
                return end;

            const FullSteps full = fullStepsOf (run);
            const int fullFrom = full.first, fullTo = full.last;
            auto fullSteps = [fullFrom, fullTo, t] (int t1) { return std::max (0, std::min (t1, fullTo) - std::max (t, fullFrom)); };

            // The strides keep to the beat of the first (fullFrom): an end off it leaves up to
            // three steps to take one by one, and the window a turn early in the next segment. So
            // the end on the beat next to t1, where it leaves the others no more than the
            // interval each and this one its strides.
            const int lowest = std::max (t + 1, end - (count - 1) * run.interval), highest = std::min (t + run.interval, end - 1);
            auto onTheBeat = [&] (int t1, bool fourStrides)
            {
                const int down = t1 - ((t1 - fullFrom) % 4 + 4) % 4;
                for (const int candidate : { down, down + 4 })
                    if (candidate >= lowest && candidate <= highest && (! fourStrides || fullSteps (candidate) >= shortestFourStrides))
                        return candidate;
                return t1;
            };

            const int even = t + (span + count - 1) / count;
            if (fullSteps (even) >= shortestFourStrides)
                return onTheBeat (even, true);

            // The fewest steps that give this segment four-step strides.
            const int fewest = std::max (std::max (t, fullFrom) + shortestFourStrides, lowest);
            return fewest <= highest && fullSteps (fewest) >= shortestFourStrides ? onTheBeat (fewest, true) : onTheBeat (even, false);
        }

        /** run.glideEnds: where a glide stops, and where a gliding frequency reaches the filter's
            top clamp (from there on the sets stand still: a corner as well). A glide that counts
            down c more ticks takes its last at path k's sample c - 1, at step c - 1 + skew k. */
        static void findGlideEnds (Run& run) noexcept
        {
            run.numGlideEnds = 0;

            // Most runs have none (loadGlides).
            int endingLanes = 0;
            for (int j = 0; j < run.numGroups; ++j)
                endingLanes |= run.glides[j].endingLanes;

            if (endingLanes == 0)
                return;

            auto add = [&run] (int end)
            {
                if (std::find (run.glideEnds, run.glideEnds + run.numGlideEnds, end) == run.glideEnds + run.numGlideEnds)
                    run.glideEnds[run.numGlideEnds++] = end;
            };

            for (int k = 0; k < run.numPaths; ++k)
            {
                // Most lanes have none (loadGlides).
                if ((run.glides[k / lanes].endingLanes & (1 << (k % lanes))) == 0)
                    continue;

                Filter& filter = *run.filters[k];
                for (size_t r = 0; r < 4; ++r)
                {
                    const int countdown = filter.getSmoothedValue (r).getCountdown();
                    if (countdown > 0 && countdown < run.numSamples)
                        add (countdown + skew * k);
                }

                // The tick at which each channel's frequency (f times the spread's factor, at
                // either end of the spread's glide) crosses the clamp: ln (top / (a f)) / ln step.
                const QRVSmoothedValue& frequency = filter.getSmoothedValue (Filter::frequencyIndex);
                const QRVSmoothedValue& spread = filter.getSmoothedValue (Filter::spreadIndex);
                const double widest = 1.0 + 2.0 * std::max (std::abs ((double) spread.getCurrentValue()), std::abs ((double) spread.getTargetValue()));
                const double top = (double) filter.getHighestFrequency();

                // Most glides stay below the clamp on every channel.
                if (frequency.getCountdown() <= 0 || std::max (frequency.getCurrentValue(), frequency.getTargetValue()) * widest <= top)
                    continue;

                const double step = std::log ((double) frequency.getStep());
                if (! (step != 0.0))
                    continue;

                for (const double s : { (double) spread.getCurrentValue(), (double) spread.getTargetValue() })
                    for (const double factor : { 1.0, s > 0.0 ? 1.0 + 2.0 * s : 1.0 - 2.0 * s, s > 0.0 ? 1.0 - 0.5 * s : 1.0 + 0.5 * s })
                    {
                        const double ticks = std::log (top / (factor * (double) frequency.getCurrentValue())) / step;
                        if (ticks > 0.0 && ticks < (double) std::min (frequency.getCountdown(), run.numSamples))
                            add ((int) std::ceil (ticks) + skew * k);
                    }
            }

            std::sort (run.glideEnds, run.glideEnds + run.numGlideEnds);

            // Paths whose glides stop together stop a step or two apart along the pipeline: of
            // ends no further apart than a segment across a stop may run, the first and the last
            // are kept, and the stops between fall inside the segment from one to the other.
            int kept = 0;
            for (int i = 0; i < run.numGlideEnds;)
            {
                int last = i;
                while (last + 1 < run.numGlideEnds && run.glideEnds[last + 1] - run.glideEnds[i] <= run.intervalAcrossAStop)
                    ++last;

                run.glideEnds[kept++] = run.glideEnds[i];
                if (last > i)
                    run.glideEnds[kept++] = run.glideEnds[last];
                i = last + 1;
            }

            run.numGlideEnds = kept;
        }

        /** The ticks each path of a group takes over steps first to last (exclusive): one at
            every sample it works on but its first, which the run took beforehand
            (tickFirstSample); none for a filter that does not tick. Path k works on sample
            t - skew k at step t. */
        __attribute__ ((always_inline))
        static inline I ticksOf (const Glides& g, int first, int last, int numSamples) noexcept
        {
            const I lag = L::iadd (g.path, g.path);
            static_assert (skew == 2);
            const I from = L::imax (L::isub (L::iset (first), lag), L::iset (1));
            const I to = L::imin (L::isub (L::iset (last), lag), L::iset (numSamples));
            // The mask's lanes are -1.0f or 0: their sign.
            const I ticking = L::igt (izero(), L::asI (g.tickingMask));
            return L::iand (ticking, L::imax (L::isub (to, from), izero()));
        }

        /** Prepares the segment of steps t0 to t1 (exclusive) while the glides stand where the
            run's first sample left them (the steps do not move them; runSegments): run.sets
            become the exact sets at its end, and each path's coefficients reach them in as many
            steps as it ticks in it. It goes in two halves a segment apart (prepareAngles for the
            segment after next, finishSegment for the next one, both ahead of a segment's steps;
            the first segment whole, in prepareFirstSample, once the first sample's sets are made):
            the whole at once is one long chain (the step's powers, the sines and cosines, the
            gain's root, the recipe's division), whose end the steps after it wait for once they
            fill the processor's queue; each half is about half as long, and the two halves made
            together do not wait on each other. This first half goes into run.halfMade. */
        static void prepareAngles (Run& run, int t0, int t1) noexcept
        {
            for (int j = 0; j < run.numGroups; ++j)
                prepareAnglesOf (run, j, t0, t1);
        }

        /** prepareAngles of group j. */
        __attribute__ ((always_inline))
        static inline void prepareAnglesOf (Run& run, int j, int t0, int t1) noexcept
        {
            using namespace QRVIIRRecipeHelpers;

            const Glides& g = run.glides[j];
            HalfMadeSets& half = run.halfMade[j];

            // 1 / count, and 0 for 0.
            const D count = L::widen (L::itof (ticksOf (g, t0, t1, run.numSamples)));
            half.inverseCount = select (less (c<D> (0.0), count), div (c<D> (1.0), count), c<D> (0.0));

            const I ahead = ticksOf (g, 0, t1, run.numSamples);
            alignas (64) int counts[lanes];
            L::istore (counts, ahead);
            const int most = *std::max_element (counts, counts + lanes);

            // Glides that do not move leave their sets as they are.
            half.ticks = ahead;
            half.moves = most > 0;
            if (half.moves)
            {
                for (int k = 0; k < 4; ++k)
                    half.values[k] = valueAhead (g.ramps[k], ahead, most, k == Filter::frequencyIndex);

                halfMake (g, half.values[Filter::frequencyIndex], half.values[Filter::qIndex], half.values[Filter::gainIndex],
                          half.values[Filter::spreadIndex], half);
            }
        }

        /** Where the segment from t2 on ends; the segment from t1 to t2 finished, and the one
            after half made (finishSegment, prepareAngles), where there are such. One call among a
            run's steps rather than three: a call keeps no vector register. */
        __attribute__ ((noinline))
        static int prepareSegments (Run& run, int t1, int t2) noexcept
        {
            const int t3 = t2 < run.total ? nextBoundary (run, t2) : run.total;

            if (t1 < run.total)
            {
                finishSegment (run);

                if (t2 < run.total)
                    prepareAngles (run, t2, t3);
            }

            return t3;
        }

        /** The second half of preparing a segment (prepareAngles), from run.halfMade. */
        static void finishSegment (Run& run) noexcept
        {
            for (int j = 0; j < run.numGroups; ++j)
            {
                const HalfMadeSets& half = run.halfMade[j];
                L::dstore (run.inverseCounts + j * lanes, half.inverseCount);

                if (! half.moves)
                    continue;

                Sets channels[2];
                finishSets (run.glides[j], half, channels);
                storeSets (run, j, channels);
            }
        }

        /** The exact sets of both channels from half made ones. */
        __attribute__ ((always_inline))
        static inline void finishSets (const Glides& g, const HalfMadeSets& half, Sets (&channels)[2]) noexcept
        {
            channels[0] = setsFrom (g, half.left, half.Q, half.gain, half.A);
            channels[1] = half.sameChannels ? channels[0] : setsFrom (g, half.right, half.Q, half.gain, half.A);
        }

        /** A group's exact sets at the run's first sample, both channels. */
        using FirstSets = Sets[maximumGroups][2];

        /** Every ticking path's tick at its first sample, and its exact sets there (into first).
            They do not depend on the control interval: made right after it (intervalOf), their
            long chain (the sines and cosines, the gain's root, the recipe's division) runs while
            that one's (the division, the roots, the speeds) waits, where made along with the first
            segment, whose bounds come from the interval, they waited on it too (with Morph
            automated, the instance's extra time over a still one a twentieth shorter). */
        static void tickFirstSample (Run& run, FirstSets& first) noexcept
        {
            for (int j = 0; j < run.numGroups; ++j)
                tickAll (run.glides[j], run.glides[j].tickingMask);

            for (int j = 0; j < run.numGroups; ++j)
            {
                const Glides& g = run.glides[j];
                HalfMadeSets half;
                halfMake (g, valueOf (g.ramps[Filter::frequencyIndex]), valueOf (g.ramps[Filter::qIndex]), valueOf (g.ramps[Filter::gainIndex]),
                          valueOf (g.ramps[Filter::spreadIndex]), half);
                finishSets (g, half, first[j]);
            }
        }

        /** The first sample's sets (tickFirstSample) into run.sets, where the sections stand at
            them, and then the first segment (prepareAngles and finishSegment up to
            run.firstSegmentEnd), made from where the first tick leaves the glides. */
        static void prepareFirstSample (Run& run, Sections* sections, const FirstSets& first) noexcept
        {
            Sets segmentEnds[maximumGroups][2];

            for (int j = 0; j < run.numGroups; ++j)
            {
                prepareAnglesOf (run, j, 0, run.firstSegmentEnd);
                if (run.halfMade[j].moves)
                    finishSets (run.glides[j], run.halfMade[j], segmentEnds[j]);

                storeSets (run, j, first[j]);
            }

            for (int j = 0; j < run.numVectors; ++j)
                standAt (sections[j], gatherSets (run, j));

            for (int j = 0; j < run.numGroups; ++j)
            {
                L::dstore (run.inverseCounts + j * lanes, run.halfMade[j].inverseCount);
                if (run.halfMade[j].moves)
                    storeSets (run, j, segmentEnds[j]);
            }
        }

        //==============================================================================
        // Sections, two lanes (left, right) a path.

        /** run.sets of the paths of section vector j, in the form the sections run them. */
        static RunSets gatherSets (const Run& run, int j) noexcept
        {
            // One group of glides (AVX-512: a pass is a group): its sets are whole vectors, put in
            // order by a permutation each. Otherwise lane by lane.
            if constexpr (maximumGroups == 1)
            {
                auto ordered = [&run, j] (int c)
                {
                    return L::sectionOrder (L::dload (run.sets[0][c]), L::dload (run.sets[1][c]), j, run.numVectors);
                };

                return runForm (ordered (0), ordered (1), ordered (2), ordered (3), ordered (4));
            }

            alignas (64) double values[5][lanes];

            for (int slot = 0; slot < sectionPaths; ++slot)
            {
                const int k = j + slot * run.numVectors;
                for (int channel = 0; channel < 2; ++channel)
                    for (int c = 0; c < 5; ++c)
                        values[c][2 * slot + channel] = run.sets[channel][c][k];
            }

            return runForm (L::dload (values[0]), L::dload (values[1]), L::dload (values[2]), L::dload (values[3]), L::dload (values[4]));
        }

        /** A set in the sections' form (RunSets). */
        __attribute__ ((always_inline))
        static inline RunSets runForm (D b0, D b1, D b2, D a1, D a2) noexcept
        {
            if constexpr (L::memoriesForm)
                return { b0, L::fnmadd (a1, b0, b1), L::fnmadd (a2, b0, b2), a1, a2 };
            else
                return { b0, b1, b2, a1, a2 };
        }

        /** The segment prepared last becomes the one the sections run: its sets their targets,
            reached in as many steps as each path works in it. */
        __attribute__ ((always_inline))
        static inline void beginSegment (const Run& run, const Sections& v, RunSets& target, SetSteps& steps, int j) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            target = gatherSets (run, j);

            D perStep;

            if constexpr (maximumGroups == 1)
            {
                const D inverse = L::dload (run.inverseCounts);
                perStep = L::sectionOrder (inverse, inverse, j, run.numVectors);
            }
            else
            {
                alignas (64) double inverse[lanes];
                for (int slot = 0; slot < sectionPaths; ++slot)
                    inverse[2 * slot] = inverse[2 * slot + 1] = run.inverseCounts[j + slot * run.numVectors];

                perStep = L::dload (inverse);
            }

            steps = { mul (sub (target.b0, v.b0), perStep), mul (sub (target.c1, v.c1), perStep), mul (sub (target.c2, v.c2), perStep),
                      mul (sub (target.a1, v.a1), perStep), mul (sub (target.a2, v.a2), perStep) };
        }

        /** The sections' sets stand exactly at these: at a run's first sample, and at a segment's
            end, its targets. */
        __attribute__ ((always_inline))
        static inline void standAt (Sections& v, const RunSets& sets) noexcept
        {
            v.b0 = sets.b0;
            v.c1 = sets.c1;
            v.c2 = sets.c2;
            v.a1 = sets.a1;
            v.a2 = sets.a2;
        }

        /** One step of one vector of sections: the sets take their step, then the section runs.
            With Masked set, lanes of paths that do not work at this step keep their memories,
            and their sets stand where they are at a path's first sample and where it does not
            work. Returns the outputs, which go on to the next path in double: rounding them to float
            on the way, as the one-by-one run does, would cost the steps a quarter of their work,
            and the ramped sets stray from the exact glide far more than the rounding. */
        template <bool Masked, bool AddSteps = true>
        __attribute__ ((always_inline))
        static inline D step (Sections& v, const SetSteps& d, D x, DMask working, DMask stepping) noexcept
        {
            using namespace QRVIIRRecipeHelpers;

            if constexpr (! AddSteps)
            {
                // The sets stand still this step (see steps).
            }
            else if constexpr (Masked)
            {
                v.b0 = L::addWhere (v.b0, d.db0, stepping);
                v.c1 = L::addWhere (v.c1, d.dc1, stepping);
                v.c2 = L::addWhere (v.c2, d.dc2, stepping);
                v.a1 = L::addWhere (v.a1, d.da1, stepping);
                v.a2 = L::addWhere (v.a2, d.da2, stepping);
            }
            else
            {
                v.b0 = add (v.b0, d.db0);
                v.c1 = add (v.c1, d.dc1);
                v.c2 = add (v.c2, d.dc2);
                v.a1 = add (v.a1, d.da1);
                v.a2 = add (v.a2, d.da2);
            }

            // The sections' arithmetic with fused multiply-adds: their samples stray from the exact
            // glide's anyway. In the memories' form the output is off the memories' way (RunSets).
            const D y = L::fmadd (v.b0, x, v.s1);
            D s1, s2;

            if constexpr (L::memoriesForm)
            {
                s1 = L::fnmadd (v.a1, v.s1, L::fmadd (v.c1, x, v.s2));
                s2 = L::fnmadd (v.a2, v.s1, mul (v.c2, x));
            }
            else
            {
                s1 = L::fnmadd (v.a1, y, L::fmadd (v.c1, x, v.s2));
                s2 = L::fnmadd (v.a2, y, mul (v.c2, x));
            }

            if constexpr (Masked)
            {
                v.s1 = L::dblend (v.s1, s1, working);
                v.s2 = L::dblend (v.s2, s2, working);
            }
            else
            {
                v.s1 = s1;
                v.s2 = s2;
            }

            return y;
        }

        /** Masks as bits (where the lanes type takes them so, and the count of vectors is known
            to the compiler): bit lanes j + l of bits[t] is set when lane l of vector j works from
            step t on (path k from step skew k); from step count - 1 on every lane does. */
        template <int V>
        struct LaneStarts
        {
            static_assert (lanes * V <= 32);
            static constexpr int count = skew * (sectionPaths * V - 1) + 1;
            uint32_t bits[count];

            constexpr LaneStarts() : bits {}
            {
                for (int t = 0; t < count; ++t)
                    for (int j = 0; j < V; ++j)
                        for (int slot = 0; slot < sectionPaths; ++slot)
                            if (skew * (j + slot * V) <= t)
                                bits[t] |= 3u << (j * lanes + 2 * slot);
            }

            /** The lanes working at step t of a run over numSamples samples. */
            constexpr uint32_t workingAt (int t, int numSamples) const noexcept
            {
                return startedBy (t) & ~startedBy (t - numSamples);
            }

            constexpr uint32_t startedBy (int t) const noexcept
            {
                return t < 0 ? 0u : bits[std::min (t, count - 1)];
            }
        };

        /** Moves a chain of the pipeline on by a step: path 0's lanes take firstPair, every other
            path what the path before it had a step before (older), and older takes latest. */
        __attribute__ ((always_inline))
        static inline void moveOn (D* next, D* older, const D* latest, __m128d firstPair, int numVectors) noexcept
        {
            next[0] = L::shiftedIn (older[numVectors - 1], firstPair);

            for (int j = 1; j < numVectors; ++j)
                next[j] = older[j - 1];

            for (int j = 0; j < numVectors; ++j)
                older[j] = latest[j];
        }

        /** Steps first to last (exclusive) of the pipeline of P vectors over numSamples samples;
            older holds each vector's outputs of the step before. With FixedVectors the count is
            known to the compiler.

            Parallel: every path works on the input, and the pipeline passes two things along
            instead of one path's output to the next: the inputs (older then holds each vector's
            inputs of the step before; path k takes at step t + 1 what path k - 1 took at step
            t - 1, the same sample) and the running sums of the paths' outputs (sums, and
            olderSums those of the step before), which path 0 starts from 0 and each path adds its
            output to. The last path's sum, scaled by the window's scale, is the output.

            The glides do not tick here: the caller moves them on over the steps afterwards, in
            one go (tickAhead). With setsDropped the segment ends at last, where the sets then
            stand at its targets and its steps are done with (runSegments): the steps may leave
            both where they would not stand. */
        template <bool Masked, int FixedVectors = 0, bool Parallel = false>
        __attribute__ ((always_inline))
        static inline void steps (Sections* vectors, SetSteps* setSteps, int numVectors, D* inputs, D* older, D* sums, D* olderSums, const Io& io, Window& window,
                                  int numSamples, int first, int last, bool setsDropped) noexcept
        {
            static_assert (skew == 2);

            if constexpr (FixedVectors > 0)
                numVectors = FixedVectors;

            const int lastPath = sectionPaths * numVectors - 1;
            [[maybe_unused]] const __m128d scale = _mm_set1_pd (window.scale);

            // The window's count and input start in locals: kept in the window, each step would
            // wait on the store of the step before.
            int windowCount = window.count;
            int inputStart = window.inputStart;

            // Masked: how many steps each lane's path lags behind path 0, and the end of the samples.
            D lags[Masked ? maximumVectors : 1];
            const D end = QRVIIRRecipeHelpers::c<D> ((double) numSamples);

            // At AVX-512 with the count of vectors known, the masks come from a table made by the
            // compiler: a lane steps where it worked at the step before too (past its first sample).
            constexpr bool bitMasks = Masked && std::is_same_v<DMask, __mmask8> && FixedVectors > 0;
            static constexpr LaneStarts<std::max (FixedVectors, 1)> starts {};
            uint32_t workingBits = 0, steppingBits = 0;
            [[maybe_unused]] uint32_t workedBits = bitMasks ? starts.workingAt (first - 1, numSamples) : 0u;

            if constexpr (Masked && ! bitMasks)
            {
                for (int j = 0; j < numVectors; ++j)
                {
                    alignas (64) double lag[lanes];
                    for (int slot = 0; slot < sectionPaths; ++slot)
                        lag[2 * slot] = lag[2 * slot + 1] = (double) (skew * (j + slot * numVectors));
                    lags[j] = L::dload (lag);
                }
            }

            // One step of every vector at step t, then the pipeline moves on with nextPair for
            // path 0; returns the pair the last path gives (side by side, the scaled sum).
            D outputs[maximumVectors];
            auto advance = [&] (int t, auto addSteps, __m128d nextPair) __attribute__ ((always_inline))
            {
                for (int j = 0; j < numVectors; ++j)
                {
                    DMask working {}, stepping {};

                    if constexpr (bitMasks)
                    {
                        working = (DMask) (workingBits >> (lanes * j));
                        stepping = (DMask) (steppingBits >> (lanes * j));
                    }
                    else if constexpr (Masked)
                    {
                        // Each lane's sample at this step.
                        const D sample = QRVIIRRecipeHelpers::sub (QRVIIRRecipeHelpers::c<D> ((double) t), lags[j]);
                        working = L::dbetween (sample, QRVIIRRecipeHelpers::c<D> (0.0), end);
                        stepping = L::dbetween (sample, QRVIIRRecipeHelpers::c<D> (1.0), end);
                    }

                    outputs[j] = step<Masked, decltype (addSteps)::value> (vectors[j], setSteps[j], inputs[j], working, stepping);
                }

                // Next step: path 0 takes nextPair and the paths P, 2 P, .. what the paths before
                // them gave a step ago; every other vector what the vector before it gave a step
                // ago. Side by side, what the paths took and the sums move along instead.
                if constexpr (Parallel)
                {
                    for (int j = 0; j < numVectors; ++j)
                        outputs[j] = QRVIIRRecipeHelpers::add (sums[j], outputs[j]);

                    D taken[maximumVectors];
                    for (int j = 0; j < numVectors; ++j)
                        taken[j] = inputs[j];

                    moveOn (sums, olderSums, outputs, _mm_setzero_pd(), numVectors);
                    moveOn (inputs, older, taken, nextPair, numVectors);
                    return _mm_mul_pd (L::lastPair (outputs[numVectors - 1]), scale);
                }
                else
                {
                    moveOn (inputs, older, outputs, nextPair, numVectors);
                    return L::lastPair (outputs[numVectors - 1]);
                }
            };

            // Steps first to last (exclusive) one at a time, anywhere: path 0 takes sample t + 1
            // (while there is one), and the last path's pair goes to the window once it has one.
            // They go in runs in which the window neither turns nor takes input, checked for
            // between the runs: with those in among the steps, the compiler stored sets and
            // memories to the stack at every step.
            auto oneByOne = [&] (int from, int to) __attribute__ ((always_inline))
            {
                for (int t = from; t < to;)
                {
                    const int n = std::min (t + 1, numSamples - 1);
                    if (n - inputStart >= windowSteps)
                    {
                        fillInput (window, io, n, numSamples);
                        inputStart = n;
                    }

                    // Each step writes a pair at most, and takes the input of sample
                    // min (t + 1, numSamples - 1), which must lie in the window.
                    const bool inputToTheEnd = numSamples - 1 - inputStart < windowSteps;
                    const int runEnd = std::min ({ to, t + windowSteps - windowCount, inputToTheEnd ? to : inputStart + windowSteps - 1 });

                    for (; t < runEnd; ++t)
                    {
                        if constexpr (bitMasks)
                        {
                            workingBits = starts.workingAt (t, numSamples);
                            steppingBits = workingBits & workedBits;
                            workedBits = workingBits;
                        }

                        const __m128d pair = advance (t, std::true_type {}, _mm_load_pd (window.inputPairs[std::min (t + 1, numSamples - 1) - inputStart]));

                        if (t >= skew * lastPath)
                            _mm_store_pd (window.pairs[window.half * windowSteps + windowCount++], pair);
                    }

                    if (windowCount == windowSteps)
                    {
                        window.count = windowCount;
                        turn<Parallel> (window, io);
                        windowCount = 0;
                    }
                }
            };

            using Add = std::true_type;
            using Hold = std::false_type;

            if constexpr (Masked)
            {
                oneByOne (first, last);
            }
            else
            {
                // Where every path works (no masks) long enough, the sets take several steps at
                // once every few samples (a stride), which spares the sections most of the
                // additions of the ramps. Each stride's set is the ramp's at the stride's middle
                // sample, so within (stride - 1) / 2 steps of where the ramp stands at each of its
                // samples, on either side; every set still lies on the line from the segment's
                // start to its end (so it stays stable), and the sets stand where they would after
                // the last stride. A step off is the ramp's move in one sample: over a long segment
                // (a slow glide) a small part of how far the sets may stray from the exact ones
                // within a control interval, but over short ones (fast glides) as much as that
                // stray itself. So a stride goes at most one step off per leadSteps steps of the
                // segment, and short segments take every step. QRVTiravoTest holds the samples to
                // the exact glide's.
                auto scaleSteps = [setSteps, numVectors] (double factor)
                {
                    const D f = QRVIIRRecipeHelpers::c<D> (factor);
                    for (int j = 0; j < numVectors; ++j)
                    {
                        SetSteps& d = setSteps[j];
                        d.db0 = QRVIIRRecipeHelpers::mul (d.db0, f);
                        d.dc1 = QRVIIRRecipeHelpers::mul (d.dc1, f);
                        d.dc2 = QRVIIRRecipeHelpers::mul (d.dc2, f);
                        d.da1 = QRVIIRRecipeHelpers::mul (d.da1, f);
                        d.da2 = QRVIIRRecipeHelpers::mul (d.da2, f);
                    }
                };

                auto shiftSets = [vectors, setSteps, numVectors] (double count)
                {
                    const D f = QRVIIRRecipeHelpers::c<D> (count);
                    for (int j = 0; j < numVectors; ++j)
                    {
                        Sections& v = vectors[j];
                        const SetSteps& d = setSteps[j];
                        v.b0 = L::fmadd (d.db0, f, v.b0);
                        v.c1 = L::fmadd (d.dc1, f, v.c1);
                        v.c2 = L::fmadd (d.dc2, f, v.c2);
                        v.a1 = L::fmadd (d.da1, f, v.a1);
                        v.a2 = L::fmadd (d.da2, f, v.a2);
                    }
                };

                // Strides of Stride steps from t on, as many as fit before last, in runs between
                // the window's refills and flushes, in which no step checks either (every step
                // here gives a pair and takes sample t + 1, at most the last one, whose pair
                // fillInput repeats past the end). Returns the step after the last stride.
                auto strides = [&] (auto strideType, int t) __attribute__ ((always_inline))
                {
                    constexpr int stride = decltype (strideType)::value;

                    // Half a stride back first, so that each stride's step lands on its middle.
                    if constexpr (stride > 1)
                    {
                        shiftSets (-0.5 * (stride - 1));
                        scaleSteps ((double) stride);      // exact: a power of two
                    }

                    auto turnWindow = [&]
                    {
                        window.count = windowCount;
                        turn<Parallel> (window, io);
                        windowCount = 0;
                    };

                    while (t + stride <= last)
                    {
                        if (windowSteps - windowCount < stride)
                            turnWindow();

                        // The input for all the room the window has, refilled when it holds less:
                        // once a turn after the first, so that a run goes from turn to turn.
                        const int room = std::min (last - t, windowSteps - windowCount);
                        if (t + 1 + room - inputStart > windowSteps)
                        {
                            inputStart = std::min (t + 1, numSamples - 1);
                            fillInput (window, io, inputStart, numSamples);
                        }

                        const int count = room - room % stride;
                        const double* in = window.inputPairs[t + 1 - inputStart];
                        double* out = window.pairs[window.half * windowSteps + windowCount];

                        for (int i = 0; i < count; i += stride)
                        {
                            _mm_store_pd (out + 2 * i, advance (t + i, Add {}, _mm_load_pd (in + 2 * i)));

                            for (int k = 1; k < stride; ++k)
                                _mm_store_pd (out + 2 * (i + k), advance (t + i + k, Hold {}, _mm_load_pd (in + 2 * (i + k))));
                        }

                        t += count;
                        windowCount += count;

                        if (windowCount == windowSteps)
                            turnWindow();
                    }

                    // The steps and sets back where the steps that follow take them, unless none
                    // do: at the segment's end the sets stand at its targets, and the next
                    // segment's steps replace these.
                    if constexpr (stride > 1)
                    {
                        if (! (setsDropped && t == last))
                        {
                            scaleSteps (1.0 / stride);
                            shiftSets (0.5 * (stride - 1));
                        }
                    }

                    return t;
                };

                const int length = last - first;
                int t = length >= shortestFourStrides ? strides (std::integral_constant<int, 4> {}, first)
                      : 2 * length >= leadSteps     ? strides (std::integral_constant<int, 2> {}, first)
                                                : strides (std::integral_constant<int, 1> {}, first);

                oneByOne (t, last);
            }

            window.count = windowCount;
            window.inputStart = inputStart;
        }

        /** The ticks every ticking path of a group takes over the run's steps (ticksOf), in one
            go: each glide stands where its steps lead, worked out in double (valueAhead), or at
            its target once it gets there, and counts down as many ticks. The run's last segment
            made its sets from just those values (prepareAngles, into last), which this takes
            rather than working them out again. That lies within the roundings of as many ticks
            of where ticking one by one would leave it, and a glide that stops reaches its target
            exactly, as it would. Ticking one by one in the steps (and a segment at a time) cost a
            gliding block 5-9 % of what a still one costs. */
        static void tickAhead (Glides& g, const HalfMadeSets& last) noexcept
        {
            if (! last.moves)
                return;

            const I ahead = last.ticks;

            for (int k = 0; k < 4; ++k)
            {
                Ramp& ramp = g.ramps[k];
                const F moving = L::fand (L::asF (L::igt (ahead, izero())), L::asF (L::igt (ramp.countdown, izero())));
                if (L::bits (moving) == 0)
                    continue;

                ramp.value = L::fblend (ramp.value, last.values[k], moving);
                const I left = L::imax (L::isub (ramp.countdown, ahead), izero());
                ramp.countdown = L::asI (L::fblend (L::asF (ramp.countdown), L::asF (left), moving));
            }
        }

        /** Every step, segment by segment. The next segment's exact sets are finished, and the
            one after's half made, at the start of each one (prepareSegments), ahead of its steps,
            which do not wait on them; the glides stand still meanwhile and move on over every
            step at the end (tickAhead). With FixedVectors the sections are local variables, which
            the compiler keeps in registers from step to step. */
        template <int FixedVectors = 0, bool Parallel = false>
        static void runSegments (Run& run, Sections* sectionArray, D* inputArray, D* olderArray, D* sumArray, D* olderSumArray, const Io& io,
                                 Window& window) noexcept
        {
            const int numVectors = FixedVectors > 0 ? FixedVectors : run.numVectors;
            constexpr int count = FixedVectors > 0 ? FixedVectors : maximumVectors;

            // A pass holds one vector at least and maximumVectors at most (runPass): said to the
            // compiler, which otherwise warns of the last vector's index at a count of 0.
            if (numVectors < 1 || numVectors > maximumVectors)
                __builtin_unreachable();
            constexpr int locals = FixedVectors > 0 ? FixedVectors : 1;
            Sections localSections[locals];
            D localInputs[locals], localOlder[locals], localSums[locals], localOlderSums[locals];
            Sections* vectors = sectionArray;
            D* inputs = inputArray;
            D* older = olderArray;
            D* sums = sumArray;
            D* olderSums = olderSumArray;

            if constexpr (FixedVectors > 0)
            {
                for (int j = 0; j < FixedVectors; ++j)
                {
                    localSections[j] = sectionArray[j];
                    localInputs[j] = inputArray[j];
                    localOlder[j] = olderArray[j];
                    localSums[j] = sumArray[j];
                    localOlderSums[j] = olderSumArray[j];
                }
                vectors = localSections;
                inputs = localInputs;
                older = localOlder;
                sums = localSums;
                olderSums = localOlderSums;
            }

            const int numSamples = run.numSamples;
            const int total = run.total;

            // Filling and draining, or a path at its first sample: masked; in between every
            // path works and steps.
            const auto [fullFrom, fullTo] = fullStepsOf (run);

            // The first segment, made with the first sample's sets (prepareFirstSample).
            RunSets targets[count];
            int t1 = run.firstSegmentEnd;
            int t2 = t1 < total ? nextBoundary (run, t1) : total;
            if (t1 < total)
                prepareAngles (run, t1, t2);

            for (int t0 = 0; t0 < total;)
            {
                for (int j = 0; j < numVectors; ++j)
                    beginSegment (run, vectors[j], targets[j], window.setSteps[j], j);

                // The next segment's sets from where the glides stand now, finished, and the one
                // after's half made, ahead of the steps, which do not wait on them.
                const int t3 = prepareSegments (run, t1, t2);

                // The segment's steps in up to three parts: filling (masked), full, draining
                // (masked). One call site for each kind of step keeps the code a block runs
                // through small.
                const int bounds[4] { t0, std::clamp (fullFrom, t0, t1), std::clamp (fullTo, t0, t1), t1 };

                for (int part = 0; part < 3; ++part)
                {
                    const int from = bounds[part], to = std::max (from, bounds[part + 1]);
                    if (from == to)
                        continue;

                    if (part != 1)
                        steps<true, FixedVectors, Parallel> (vectors, window.setSteps, numVectors, inputs, older, sums, olderSums, io, window, numSamples, from, to, to == t1);
                    else
                        steps<false, FixedVectors, Parallel> (vectors, window.setSteps, numVectors, inputs, older, sums, olderSums, io, window, numSamples, from, to, to == t1);
                }

                for (int j = 0; j < numVectors; ++j)
                    standAt (vectors[j], targets[j]);

                t0 = t1;
                t1 = t2;
                t2 = t3;
            }

            // Every segment's sets came from where the glides stood at the run's first sample:
            // now they move on over every step of the run, to where the last segment (which ends
            // at the last step) was made from.
            for (int j = 0; j < run.numGroups; ++j)
                tickAhead (run.glides[j], run.halfMade[j]);

            if constexpr (FixedVectors > 0)
                for (int j = 0; j < FixedVectors; ++j)
                    sectionArray[j] = localSections[j];
        }

        //==============================================================================
        /** std::min (a, b) and std::max (a, b), lane by lane. */
        __attribute__ ((always_inline))
        static inline D smaller (D a, D b) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            return select (less (b, a), b, a);
        }

        __attribute__ ((always_inline))
        static inline D larger (D a, D b) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            return select (less (a, b), b, a);
        }

        /** The lanes where a glide runs. */
        __attribute__ ((always_inline))
        static inline DMask runningLanes (const Ramp& ramp) noexcept
        {
            return L::dmask (L::asF (L::igt (ramp.countdown, izero())));
        }

        /** The control interval of a run, and the one across a stop (into acrossAStop): the
            shortest that any of its gliding filters needs. What QRVTiravo_GlideRun::glideSpeeds
            goes by, and the speeds, are made from the loaded glides a group at a time, in double
            as a filter at a time would make them (std::min (a, b) is b < a ? b : a, std::max (a, b)
            a < b ? b : a), within a few roundings: divisions and roots of whole vectors are the
            slowest of its work, so it spares those it can (the angle from 2 pi / rate, the depth
            with one root, and one division for four quotients). */
        static int intervalOf (const Run& run, int& acrossAStop) noexcept
        {
            using namespace QRVIIRRecipeHelpers;

            const D zero = c<D> (0.0), one = c<D> (1.0), two = c<D> (2.0), infinity = c<D> (std::numeric_limits<double>::infinity());

            // The fastest speeds lane by lane, and the paths whose speeds cannot be measured (not
            // finite, or negative), which take the shortest intervals.
            D fastestWithin = zero, fastestAcross = zero;
            int unmeasurable = 0;

            for (int j = 0; j < run.numGroups; ++j)
            {
                const Glides& g = run.glides[j];
                const Ramp& frequency = g.ramps[Filter::frequencyIndex];
                const Ramp& q = g.ramps[Filter::qIndex];
                const Ramp& gain = g.ramps[Filter::gainIndex];
                const Ramp& spread = g.ramps[Filter::spreadIndex];

                // Four quotients: |ln step| of the frequency, at most |step - 1| / min (step, 1);
                // the steps of Q and of the gain relative to the smaller of where each starts and
                // ends; and the lower gain's inverse for the depth. One division serves them all:
                // 1 / x is the product of the other divisors over the product of all four (from
                // floats, well within the range of double). Where a glide stands still its rate is
                // 0, and where its divisor is not above 0 infinite; its divisor then counts as 1.
                const D factor = L::widen (frequency.step);
                const D leastFactor = smaller (factor, one);
                const D leastQ = smaller (L::dabs (L::widen (q.value)), L::dabs (L::widen (q.target)));
                const D leastGain = smaller (L::dabs (L::widen (gain.value)), L::dabs (L::widen (gain.target)));
                const D gainValue = sanitised (L::widen (gain.value), 1.0, lowestGain, highestGain);
                const D gainTarget = sanitised (L::widen (gain.target), 1.0, lowestGain, highestGain);
                const D lowerGain = smaller (gainValue, gainTarget);

                const DMask factorRuns = runningLanes (frequency), qRuns = runningLanes (q), gainRuns = runningLanes (gain);
                const DMask factorAbove = less (zero, leastFactor), qAbove = less (zero, leastQ), gainAbove = less (zero, leastGain);
                const D factorDivisor = select (both (factorRuns, factorAbove), leastFactor, one);
                const D qDivisor = select (both (qRuns, qAbove), leastQ, one);
                const D gainDivisor = select (both (gainRuns, gainAbove), leastGain, one);
                const D firstTwo = mul (factorDivisor, qDivisor), lastTwo = mul (gainDivisor, lowerGain);
                const D inverse = div (one, mul (firstTwo, lastTwo));

                auto rate = [&] (D step, D otherDivisor, D otherTwo, DMask runs, DMask above) __attribute__ ((always_inline))
                {
                    const D quotient = mul (step, mul (inverse, mul (otherDivisor, otherTwo)));
                    return select (runs, select (above, quotient, infinity), zero);
                };

                const D factorRate = rate (L::dabs (sub (factor, one)), qDivisor, lastTwo, factorRuns, factorAbove);
                const D qRate = rate (L::dabs (L::widen (q.step)), factorDivisor, lastTwo, qRuns, qAbove);
                const D gainRate = rate (L::dabs (L::widen (gain.step)), lowerGain, firstTwo, gainRuns, gainAbove);

                // How far the gain lifts or cuts at most, as the sets are made from it: the larger
                // of sqrt (gain) and its inverse, at either end (the root of the larger of the
                // higher gain and the lower one's inverse).
                const D lowerInverse = mul (inverse, mul (gainDivisor, firstTwo));
                const D depth = QRVIIRRecipeHelpers::sqrt (larger (larger (gainValue, gainTarget), lowerInverse));

                const D spreadRate = L::dblend (zero, L::dabs (L::widen (spread.step)), runningLanes (spread));
                const D frequencyRate = add (factorRate, mul (two, spreadRate));
                const D largestQ = larger (L::dabs (L::widen (q.value)), L::dabs (L::widen (q.target)));

                // The highest frequency of the glide, on either channel.
                const D widest = add (one, mul (two, larger (L::dabs (L::widen (spread.value)), L::dabs (L::widen (spread.target)))));
                const D highest = smaller (L::widen (g.highestFrequency), mul (widest, larger (L::widen (frequency.value), L::widen (frequency.target))));
                const D angle = mul (highest, g.twoPiOverRate);

                const auto speeds = QRVTiravo_GlideSpeedHelpers::glideSpeeds (frequencyRate, qRate, gainRate, largestQ, angle, depth, g.peakLanes);

                // The lanes of paths (not pads): from 0 up to infinity, exclusive, is measurable.
                const int paths = (1 << std::min (lanes, run.numPaths - j * lanes)) - 1;
                const int measured = L::dbits (L::dbetween (speeds.withinAGlide, zero, infinity)) & L::dbits (L::dbetween (speeds.acrossAStop, zero, infinity));
                unmeasurable |= paths & ~measured;

                const DMask pathLanes = L::dmask (maskOf (paths));
                fastestWithin = larger (fastestWithin, L::dblend (zero, speeds.withinAGlide, pathLanes));
                fastestAcross = larger (fastestAcross, L::dblend (zero, speeds.acrossAStop, pathLanes));
            }

            const auto intervals = unmeasurable != 0 ? QRVTiravo_GlideRun::Intervals {}
                                                     : QRVTiravo_GlideRun::intervalsForSpeeds ({ L::largest (fastestWithin), L::largest (fastestAcross) });
            acrossAStop = intervals.acrossAStop;
            return intervals.withinAGlide;
        }

        /** A glide record of a group's lanes, four lanes a quarter. */
        using GlideRecord = QRVSmoothedValue::Glide;
        static_assert (sizeof (GlideRecord) == sizeof (__m128));
        static constexpr int quarters = lanes / 4;

        /** Fills a group of glides from the filters of its lanes (null for pads). Each glide's
            record is one vector load, four lanes' records one transposition into the vectors. */
        static void loadGlides (Glides& g, Filter* const* filters, int firstPath, int numSamples) noexcept
        {
            // A pad's glides stand at 1 and do not move.
            static constexpr GlideRecord pad { 1.0f, 1.0f, 0, 0.0f };
            __m128 fields[4][4][quarters];      // by glide, field (value, target, countdown, step) and quarter

            for (int q = 0; q < quarters; ++q)
            {
                for (size_t k = 0; k < 4; ++k)
                {
                    __m128 rows[4];
                    for (int i = 0; i < 4; ++i)
                    {
                        const Filter* filter = filters[4 * q + i];
                        rows[i] = _mm_loadu_ps (&(filter != nullptr ? filter->getSmoothedValue (k).getGlide() : pad).value);
                    }

                    _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
                    for (int field = 0; field < 4; ++field)
                        fields[k][field][q] = rows[field];
                }
            }

            for (int k = 0; k < 4; ++k)
            {
                g.ramps[k].value = L::fromQuarters (fields[k][0]);
                g.ramps[k].target = L::fromQuarters (fields[k][1]);
                g.ramps[k].countdown = L::asI (L::fromQuarters (fields[k][2]));
                g.ramps[k].step = L::fromQuarters (fields[k][3]);
            }

            // What else the glides go by, as bits of lanes, and the rate and top clamp that the
            // filters of a bank share: put in vectors from registers (a vector read from lanes
            // stored one by one waits for the stores to reach the cache).
            // In locals: kept in the group, each lane's bits would wait on the store of the lane
            // before.
            int modes = 0, ticking = 0, peakBits = 0, highShelfBits = 0;
            const Filter* first = filters[0];
            const float rate = first->getSampleRate(), highest = first->getHighestFrequency();
            bool shared = true;

            for (int lane = 0; lane < lanes; ++lane)
            {
                const Filter* filter = filters[lane];

                // Pads: peaks that do not tick, whose sets no one takes.
                if (filter == nullptr)
                {
                    peakBits |= 1 << lane;
                    continue;
                }

                const int mode = filter->getMode();
                modes |= 1 << mode;
                peakBits |= mode == (int) QRVFilterMode::peak ? 1 << lane : 0;
                highShelfBits |= mode == (int) QRVFilterMode::highShelf ? 1 << lane : 0;
                const bool ticks = filter->isUpdateNeeded() || filter->getLastUpdateKind() != Filter::stereoUpdate;
                ticking |= ticks ? 1 << lane : 0;
                shared = shared && filter->getSampleRate() == rate && filter->getHighestFrequency() == highest;
            }

            if (shared)
            {
                using QRVIIRRecipeHelpers::c;
                g.highestFrequency = L::fset (highest);
                g.twoPiOverRate = c<D> (2.0 * pi / (double) rate);
                g.highestRecipeFrequency = c<D> ((double) rate * highestFrequencyRatio);
            }
            else
            {
                loadRatesByLane (g, filters);
            }

            g.modes = modes;
            g.ticking = ticking;
            g.peakLanes = L::dmask (maskOf (peakBits));
            g.highShelfLanes = L::dmask (maskOf (highShelfBits));
            g.tickingMask = maskOf (g.ticking);
            g.tickingLanes = L::dmask (g.tickingMask);
            g.path = L::iadd (L::iset (firstPath), L::iload (laneIndexes));
            g.endingLanes = g.ticking == 0 ? 0 : g.ticking & endingLanesOf (g, numSamples);
        }

        /** 0, 1, .. and 1, 2, 4, .. by lane. */
        alignas (64) static constexpr int laneIndexes[8] { 0, 1, 2, 3, 4, 5, 6, 7 };
        alignas (64) static constexpr int laneBits[8] { 1, 2, 4, 8, 16, 32, 64, 128 };

        /** The lanes of bits as a mask (all ones where set). */
        __attribute__ ((always_inline))
        static inline F maskOf (int bits) noexcept
        {
            const I each = L::iload (laneBits);
            return L::asF (L::ieq (L::iand (L::iset (bits), each), each));
        }

        /** The rates and top clamps of filters prepared at different rates, lane by lane (pads
            take those of the first filter). */
        static void loadRatesByLane (Glides& g, Filter* const* filters) noexcept
        {
            alignas (64) float highest[lanes];
            alignas (64) double twoPiOverRate[lanes], highestRecipe[lanes];

            for (int lane = 0; lane < lanes; ++lane)
            {
                const Filter* filter = filters[lane] != nullptr ? filters[lane] : filters[0];
                const double rate = (double) filter->getSampleRate();
                twoPiOverRate[lane] = 2.0 * pi / rate;
                highestRecipe[lane] = rate * highestFrequencyRatio;
                highest[lane] = filter->getHighestFrequency();
            }

            g.highestFrequency = L::fload (highest);
            g.twoPiOverRate = L::dload (twoPiOverRate);
            g.highestRecipeFrequency = L::dload (highestRecipe);
        }

        /** The lanes where findGlideEnds may find an end: a glide that stops within the run, or a
            frequency that may cross the clamp (its test, which most glides fail; here in vectors,
            where a product exactly at the clamp counts too, which findGlideEnds then rules out). */
        __attribute__ ((always_inline))
        static inline int endingLanesOf (const Glides& g, int numSamples) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            I stops = izero();

            for (int k = 0; k < 4; ++k)
            {
                const I countdown = g.ramps[k].countdown;
                stops = L::ior (stops, L::iand (L::igt (countdown, izero()), L::ilt (countdown, L::iset (numSamples))));
            }

            const Ramp& frequency = g.ramps[Filter::frequencyIndex];
            const Ramp& spread = g.ramps[Filter::spreadIndex];
            const D widest = add (c<D> (1.0), mul (c<D> (2.0), larger (L::dabs (L::widen (spread.value)), L::dabs (L::widen (spread.target)))));
            const F higher = L::fblend (frequency.value, frequency.target, L::flt (frequency.value, frequency.target));
            const D reach = mul (L::widen (higher), widest);
            const int below = L::dbits (L::dbetween (reach, c<D> (-std::numeric_limits<double>::infinity()), L::widen (g.highestFrequency)));
            const int gliding = L::bits (L::asF (L::igt (frequency.countdown, izero())));
            return L::bits (L::asF (stops)) | (gliding & ~below);
        }

        /** The sets of the filters that do not tick in this run (pads: b0 = 1, the rest 0, so
            that in series they pass their input on; side by side all 0, so that they add nothing
            to the sum) into run.sets, and the sections' memories. A ticking filter's sets are
            made where its glides stand before the sections take any (prepareFirstSample). */
        static void loadSections (Run& run, Sections* sections) noexcept
        {
            using QRVIIRRecipeHelpers::c;

            // The paths and the pads that fill the last group of glides (which covers every
            // vector of sections): the pads' sets in whole vectors, then those of the filters that
            // do not tick (most often none) one by one.
            for (int j = 0; j < run.numGroups; ++j)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    L::dstore (run.sets[channel][0] + j * lanes, c<D> (run.parallel ? 0.0 : 1.0));
                    for (int coefficient = 1; coefficient < 5; ++coefficient)
                        L::dstore (run.sets[channel][coefficient] + j * lanes, L::dzero());
                }

                for (int lane = 0; lane < lanes; ++lane)
                {
                    const int k = j * lanes + lane;
                    if (k >= run.numPaths || (run.glides[j].ticking & (1 << lane)) != 0)
                        continue;

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        const QRVIIRCoefficients& set = channel == 0 ? run.filters[k]->getLeftCoefficients() : run.filters[k]->getRightCoefficients();
                        run.sets[channel][0][k] = set.getB0();
                        run.sets[channel][1][k] = set.getB1();
                        run.sets[channel][2][k] = set.getB2();
                        run.sets[channel][3][k] = set.getA1();
                        run.sets[channel][4][k] = set.getA2();
                    }
                }
            }

            // The memories, a path's (left, right) pair at a time, into vectors in registers.
            for (int j = 0; j < run.numVectors; ++j)
            {
                __m128d s1[sectionPaths], s2[sectionPaths];

                for (int slot = 0; slot < sectionPaths; ++slot)
                {
                    const int k = j + slot * run.numVectors;
                    Filter* filter = k < run.numPaths ? run.filters[k] : nullptr;
                    s1[slot] = filter != nullptr ? _mm_setr_pd (filter->getLeftSection().getState1(), filter->getRightSection().getState1()) : _mm_setzero_pd();
                    s2[slot] = filter != nullptr ? _mm_setr_pd (filter->getLeftSection().getState2(), filter->getRightSection().getState2()) : _mm_setzero_pd();
                }

                auto& v = sections[j];
                v.s1 = L::fromPairs (s1);
                v.s2 = L::fromPairs (s2);
            }
        }

        /** Whether every memory of the real paths is finite. */
        static bool memoriesAreFinite (const Run& run, const Sections* sections) noexcept
        {
            using namespace QRVIIRRecipeHelpers;

            for (int j = 0; j < run.numVectors; ++j)
            {
                // Anything times 0 is 0, except infinities and NaN, which give NaN.
                const D zero = L::dzero();
                alignas (64) double values[lanes];
                L::dstore (values, add (mul (sections[j].s1, zero), mul (sections[j].s2, zero)));

                for (int slot = 0; slot < sectionPaths; ++slot)
                    if (j + slot * run.numVectors < run.numPaths && (values[2 * slot] != 0.0 || values[2 * slot + 1] != 0.0))
                        return false;
            }

            return true;
        }

        /** Hands the glides, the exact sets where they stand and the memories back to the filters. */
        static void store (const Run& run, const Sections* sections) noexcept
        {
            for (int j = 0; j < run.numGroups; ++j)
            {
                const Glides& g = run.glides[j];

                // Each glide's record in one store, four lanes' records from one transposition
                // (the targets and steps as loaded); as vectors, which, unlike records, nothing
                // fills before they are written.
                __m128 records[4][lanes];
                int gliding = 0;

                for (int k = 0; k < 4; ++k)
                {
                    const Ramp& ramp = g.ramps[k];
                    gliding |= L::bits (L::asF (L::igt (ramp.countdown, izero())));

                    for (int q = 0; q < quarters; ++q)
                    {
                        __m128 rows[4] { L::quarter (ramp.value, q), L::quarter (ramp.target, q), L::quarter (L::asF (ramp.countdown), q),
                                         L::quarter (ramp.step, q) };
                        _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
                        for (int i = 0; i < 4; ++i)
                            records[k][4 * q + i] = rows[i];
                    }
                }

                for (int lane = 0; lane < lanes; ++lane)
                {
                    const int path = j * lanes + lane;
                    if (path >= run.numPaths)
                        break;

                    Filter* filter = run.filters[path];
                    for (size_t k = 0; k < 4; ++k)
                    {
                        GlideRecord record;
                        _mm_storeu_ps (&record.value, records[k][lane]);
                        filter->getSmoothedValue (k).setGlide (record);
                    }

                    if ((g.ticking & (1 << lane)) != 0)
                    {
                        auto setOf = [&] (int channel)
                        {
                            return QRVIIRCoefficients::secondOrder (run.sets[channel][0][path], run.sets[channel][1][path], run.sets[channel][2][path],
                                                                    run.sets[channel][3][path], run.sets[channel][4][path]);
                        };

                        // Their sections run second-order sets already (QRVTiravo_GlideRun::canRun).
                        filter->installGlidingStereoSets (setOf (0), setOf (1), (gliding & (1 << lane)) != 0);
                    }
                }
            }

            for (int j = 0; j < run.numVectors; ++j)
            {
                alignas (64) double s1[lanes], s2[lanes];
                L::dstore (s1, sections[j].s1);
                L::dstore (s2, sections[j].s2);

                for (int slot = 0; slot < sectionPaths; ++slot)
                {
                    const int k = j + slot * run.numVectors;
                    if (k >= run.numPaths)
                        break;

                    run.filters[k]->getLeftSection().setState (s1[2 * slot], s2[2 * slot]);
                    run.filters[k]->getRightSection().setState (s1[2 * slot + 1], s2[2 * slot + 1]);
                }
            }
        }

        /** runSegments with the run's count of vectors known to the compiler, up to four (or
            as many as a pass takes). */
        template <int FixedVectors, bool Parallel>
        static void runSegmentsOfCount (Run& run, Sections* sections, D* inputs, D* older, D* sums, D* olderSums, const Io& io,
                                        Window& window) noexcept
        {
            if constexpr (FixedVectors <= std::min (4, maximumVectors))
            {
                if (run.numVectors == FixedVectors)
                    runSegments<FixedVectors, Parallel> (run, sections, inputs, older, sums, olderSums, io, window);
                else
                    runSegmentsOfCount<FixedVectors + 1, Parallel> (run, sections, inputs, older, sums, olderSums, io, window);
            }
            else
            {
                runSegments<0, Parallel> (run, sections, inputs, older, sums, olderSums, io, window);
            }
        }

        /** One pass: its run and its sections, kept until every pass has run. */
        struct Pass
        {
            Run run;
            Sections sections[maximumVectors];
        };

        /** Runs the paths first .. first + numPaths - 1 (at most maximumPaths) over the chunk into
            the output, in series, or side by side (Parallel: their sum times scale, added to the
            output already there where accumulate is set); leaves the filters untouched; false
            when an output or a memory is not finite. */
        template <bool Parallel = false>
        static bool runPass (Pass& pass, const std::vector<Stage>& stages, int first, int numPaths, const Io& io, int numSamples,
                             double scale = 1.0, bool accumulate = false) noexcept
        {
            Run& run = pass.run;
            Sections* sections = pass.sections;
            run.parallel = Parallel;
            run.numPaths = numPaths;
            run.numGroups = (run.numPaths + lanes - 1) / lanes;
            run.numVectors = (run.numPaths + sectionPaths - 1) / sectionPaths;
            run.numSamples = numSamples;
            run.total = numSamples + skew * (sectionPaths * run.numVectors - 1);

            for (int k = 0; k < run.numPaths; ++k)
                run.filters[k] = stages[(size_t) (first + k)].filter;
            for (int k = run.numPaths; k < run.numGroups * lanes; ++k)
                run.filters[k] = nullptr;

            for (int j = 0; j < run.numGroups; ++j)
                loadGlides (run.glides[j], run.filters + j * lanes, j * lanes, numSamples);

            run.interval = intervalOf (run, run.intervalAcrossAStop);
            FirstSets firstSets;
            tickFirstSample (run, firstSets);
            findGlideEnds (run);
            run.firstSegmentEnd = nextBoundary (run, 0);

            D inputs[maximumVectors], older[maximumVectors], sums[maximumVectors], olderSums[maximumVectors];
            Window window;
            window.scale = scale;
            window.accumulate = accumulate;
            loadSections (run, sections);
            prepareFirstSample (run, sections, firstSets);

            // Where a pass holds few vectors, all of them: a few stores in place, where a loop over
            // the count this run takes is a call to memset for each array.
            constexpr bool fewVectors = maximumVectors <= 4;
            for (int j = 0; j < (fewVectors ? maximumVectors : run.numVectors); ++j)
                inputs[j] = older[j] = sums[j] = olderSums[j] = L::dzero();

            // The first input: path 0 takes sample 0 at step 0.
            fillInput (window, io, 0, numSamples);
            inputs[0] = L::shiftedIn (L::dzero(), _mm_load_pd (window.inputPairs[0]));

            runSegmentsOfCount<1, Parallel> (run, sections, inputs, older, sums, olderSums, io, window);

            flush<Parallel> (window, io);

            if (_mm_movemask_ps (_mm_cmpneq_ps (window.notFinite, _mm_setzero_ps())) != 0 || ! memoriesAreFinite (run, sections))
                return false;

            // The filters keep the sets the last segment ramped to. A glide that has stopped
            // made them from its target, where it now stands: the one-by-one run's sets, bit for
            // bit. One that glides on made them from where its steps lead worked out in double,
            // a rounding away from where its ticks stand; its filter still needs ticking, and the
            // next run of either kind makes the sets of that tick before any sample.
            return true;
        }

        /** QRVTiravo_GlideRun::runSeries at this width: the passes one after another, the later
            ones in place in the output; the filters take their glides, sets and memories only
            once every pass has run with nothing that is not finite. */
        static bool runSeries (const std::vector<Stage>& stages, const Io& io, int numSamples) noexcept
        {
            if (numSamples <= 0)
                return true;

            const int numPaths = (int) stages.size();
            const int numPasses = (numPaths + maximumPaths - 1) / maximumPaths;
            Pass passes[maximumPasses];

            for (int p = 0; p < numPasses; ++p)
            {
                const int first = p * maximumPaths;
                const Io passIo = p == 0 ? io : Io { io.outLeft, io.outRight, io.outLeft, io.outRight };

                if (! runPass (passes[p], stages, first, std::min (maximumPaths, numPaths - first), passIo, numSamples))
                    return false;
            }

            for (int p = 0; p < numPasses; ++p)
                store (passes[p].run, passes[p].sections);

            return true;
        }

        /** QRVTiravo_GlideRun::runParallel at this width: the passes one after another, each on
            the input (which more than one pass needs apart from the output), the later ones adding
            to the output; the filters take their glides, sets and memories only once every pass
            has run with nothing that is not finite. */
        static bool runParallel (const std::vector<Stage>& stages, const Io& io, int numSamples) noexcept
        {
            if (numSamples <= 0)
                return true;

            const int numPaths = (int) stages.size();
            const int numPasses = (numPaths + maximumPaths - 1) / maximumPaths;
            // The mean as the one-by-one run makes it: the sum times the float reciprocal.
            const double scale = (double) (1.0f / (float) numPaths);
            Pass passes[maximumPasses];

            for (int p = 0; p < numPasses; ++p)
            {
                const int first = p * maximumPaths;
                if (! runPass<true> (passes[p], stages, first, std::min (maximumPaths, numPaths - first), io, numSamples, scale, p > 0))
                    return false;
            }

            for (int p = 0; p < numPasses; ++p)
                store (passes[p].run, passes[p].sections);

            return true;
        }
    };
}
}

#pragma GCC diagnostic pop
