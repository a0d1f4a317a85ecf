#pragma once

#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"
#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"
#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

/** The vector run of gliding stereo peaks and shelves in series (QRVTiravo_GlideRun), written
    once for two widths: four paths per vector (AVX2: glides in __m128, sets and sections in
    __m256d) and eight (AVX-512: glides in __m256, sets and sections in __m512d). A width is a
    lanes type (Avx2Lanes, Avx512Lanes) that names the vector types and the few operations that
    differ; every lane does the same arithmetic at either width, so both give the samples of the
    one-by-one run bit for bit.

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
        using F = __m128;
        using I = __m128i;
        using D = __m256d;
        using DMask = __m256d;

        #define QRV_AVX2 __attribute__ ((target ("avx2"), always_inline))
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
        /** ~a & b. */
        QRV_AVX2 static I iandnot (I a, I b) noexcept           { return _mm_andnot_si128 (a, b); }
        QRV_AVX2 static I iload (const int* p) noexcept         { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
        QRV_AVX2 static void istore (int* p, I a) noexcept      { _mm_store_si128 (reinterpret_cast<__m128i*> (p), a); }
        QRV_AVX2 static F asF (I a) noexcept                    { return _mm_castsi128_ps (a); }
        QRV_AVX2 static I asI (F a) noexcept                    { return _mm_castps_si128 (a); }

        QRV_AVX2 static D dzero() noexcept                      { return _mm256_setzero_pd(); }
        QRV_AVX2 static D dload (const double* p) noexcept      { return _mm256_load_pd (p); }
        QRV_AVX2 static void dstore (double* p, D a) noexcept   { _mm256_store_pd (p, a); }
        QRV_AVX2 static D widen (F a) noexcept                  { return _mm256_cvtps_pd (a); }
        QRV_AVX2 static DMask dmask (F mask) noexcept           { return _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_castps_si128 (mask))); }
        QRV_AVX2 static D dblend (D a, D b, DMask mask) noexcept { return _mm256_blendv_pd (a, b, mask); }
        /** Each lane rounded to float and widened again. */
        QRV_AVX2 static D rounded (D a) noexcept                { return _mm256_cvtps_pd (_mm256_cvtpd_ps (a)); }
        /** The lanes moved up one, the first taking x. */
        QRV_AVX2 static D shiftedIn (D a, double x) noexcept
        {
            return _mm256_blend_pd (_mm256_permute4x64_pd (a, _MM_SHUFFLE (2, 1, 0, 0)), _mm256_set1_pd (x), 0x1);
        }
        #undef QRV_AVX2
    };

    /** Eight lanes: glides in AVX, sets and sections in AVX-512. */
    struct Avx512Lanes
    {
        static constexpr int count = 8;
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
        QRV_AVX512 static I iandnot (I a, I b) noexcept           { return _mm256_andnot_si256 (a, b); }
        QRV_AVX512 static I iload (const int* p) noexcept         { return _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)); }
        QRV_AVX512 static void istore (int* p, I a) noexcept      { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), a); }
        QRV_AVX512 static F asF (I a) noexcept                    { return _mm256_castsi256_ps (a); }
        QRV_AVX512 static I asI (F a) noexcept                    { return _mm256_castps_si256 (a); }

        QRV_AVX512 static D dzero() noexcept                      { return _mm512_setzero_pd(); }
        QRV_AVX512 static D dload (const double* p) noexcept      { return _mm512_load_pd (p); }
        QRV_AVX512 static void dstore (double* p, D a) noexcept   { _mm512_store_pd (p, a); }
        QRV_AVX512 static D widen (F a) noexcept                  { return _mm512_cvtps_pd (a); }
        QRV_AVX512 static DMask dmask (F mask) noexcept           { return (__mmask8) _mm256_movemask_ps (mask); }
        QRV_AVX512 static D dblend (D a, D b, DMask mask) noexcept { return _mm512_mask_blend_pd (mask, a, b); }
        QRV_AVX512 static D rounded (D a) noexcept                { return _mm512_cvtps_pd (_mm512_cvtpd_ps (a)); }
        QRV_AVX512 static D shiftedIn (D a, double x) noexcept
        {
            const __m512i up = _mm512_setr_epi64 (0, 0, 1, 2, 3, 4, 5, 6);
            return _mm512_mask_blend_pd (0x1, _mm512_permutexvar_pd (up, a), _mm512_set1_pd (x));
        }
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

    /** The kernel at one width. */
    template <typename L>
    struct Kernel
    {
        using F = typename L::F;
        using I = typename L::I;
        using D = typename L::D;
        using DMask = typename L::DMask;
        using Sets = QRVIIRRecipeHelpers::Sets<D>;
        static constexpr int lanes = L::count;
        static constexpr int allLanes = (1 << lanes) - 1;

        /** One glide of a group's paths: QRVSmoothedValue's chosen ramp, lane by lane. */
        struct Ramp
        {
            F value, target, step;
            I countdown;
        };

        /** A group of paths (lanes) of the pipeline: their glides, sets, sections and next inputs. */
        struct Group
        {
            Ramp ramps[4];              // frequency (multiplicative), Q, gain, spread
            I path;                     // the path of each lane (pads: beyond the last path)
            F tickNeeded;               // lanes whose filter remakes its sets at its next sample
            F ticked;                   // lanes that remade their sets in this run
            F highestFrequency;
            D twoPiOverRate, highestRecipeFrequency;
            DMask peakLanes, highShelfLanes;
            int modes;                  // bit m set when some lane has mode m
            Sets left, right;
            D s1Left, s2Left, s1Right, s2Right;
            D inputLeft, inputRight;
        };

        static constexpr int maximumGroups = QRVTiravo_GlideRun::maximumPaths / lanes;

        static I izero() noexcept { return L::iset (0); }
        static F fzero() noexcept { return L::fset (0.0f); }

        /** getNextValue in the lanes of mask; returns each lane's value (lanes outside the mask
            return something unused). */
        __attribute__ ((always_inline))
        static inline F nextValue (Ramp& ramp, F mask, bool multiplicative) noexcept
        {
            const F running = L::asF (L::igt (ramp.countdown, izero()));

            // A glide that runs in no lane returns its targets and changes nothing.
            if (L::bits (running) == 0)
                return ramp.target;

            const F advancing = L::fand (mask, running);
            const I countdown = L::isub (ramp.countdown, L::iset (1));
            const F reached = L::asF (L::ieq (countdown, izero()));
            const F stepped = multiplicative ? L::fmul (ramp.value, ramp.step) : L::fadd (ramp.value, ramp.step);
            const F next = L::fblend (stepped, ramp.target, reached);

            ramp.value = L::fblend (ramp.value, next, advancing);
            ramp.countdown = L::asI (L::fblend (L::asF (ramp.countdown), L::asF (countdown), advancing));
            return L::fblend (ramp.target, next, running);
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

        /** dst = src member by member: the compiler then stores the vectors straight from their
            registers instead of copying the struct through the stack. */
        __attribute__ ((always_inline))
        static inline void assign (Sets& dst, const Sets& src) noexcept
        {
            dst.b0 = src.b0;
            dst.b1 = src.b1;
            dst.b2 = src.b2;
            dst.a1 = src.a1;
            dst.a2 = src.a2;
        }

        __attribute__ ((always_inline))
        static inline Sets blend (const Sets& a, const Sets& b, DMask takeB) noexcept
        {
            return { L::dblend (a.b0, b.b0, takeB), L::dblend (a.b1, b.b1, takeB), L::dblend (a.b2, b.b2, takeB),
                     L::dblend (a.a1, b.a1, takeB), L::dblend (a.a2, b.a2, takeB) };
        }

        /** The sets of a group's lanes for one channel's frequencies, each lane by its own mode.
            Steady: the frequencies are known to lie within every clamp of the recipe. */
        template <bool Steady = false>
        __attribute__ ((always_inline))
        static inline Sets makeSets (const Group& g, F frequency, D Q, D gain) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            SinCos<D> sc;

            if constexpr (Steady)
                sc = sinCosOfAngle (mul (L::widen (frequency), g.twoPiOverRate));
            else
                sc = sinCos (clamp (L::widen (frequency), c<D> (lowestRecipeFrequency), g.highestRecipeFrequency), g.twoPiOverRate);

            const D A = QRVIIRRecipeHelpers::sqrt (gain);

            if (g.modes == modeBit (QRVFilterMode::peak))
                return peak (sc, Q, gain, A);

            Sets sets = shelf (true, sc, Q, A);

            if ((g.modes & modeBit (QRVFilterMode::highShelf)) != 0)
                sets = blend (sets, shelf (false, sc, Q, A), g.highShelfLanes);

            if ((g.modes & modeBit (QRVFilterMode::peak)) != 0)
                sets = blend (sets, peak (sc, Q, gain, A), g.peakLanes);

            return sets;
        }

        /** One tick of the lanes in tick: glides advanced, both channels' sets made again. */
        __attribute__ ((always_inline))
        static inline void tick (Group& g, F tickMask) noexcept
        {
            const F frequency = nextValue (g.ramps[Filter::frequencyIndex], tickMask, true);
            const F q = nextValue (g.ramps[Filter::qIndex], tickMask, false);
            const F gain = nextValue (g.ramps[Filter::gainIndex], tickMask, false);
            const F spread = nextValue (g.ramps[Filter::spreadIndex], tickMask, false);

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

            const D Q = QRVIIRRecipeHelpers::sanitised (L::widen (q), defaultQ, lowestQ, highestQ);
            const D linearGain = QRVIIRRecipeHelpers::sanitised (L::widen (gain), 1.0, lowestGain, highestGain);

            // Lanes that tick take their new sets; equal frequencies make equal sets, so the right
            // ones are then the left ones.
            const bool everyLane = L::bits (tickMask) == allLanes;
            const DMask wide = L::dmask (tickMask);
            const Sets left = makeSets (g, leftFrequency, Q, linearGain);
            assign (g.left, everyLane ? left : blend (g.left, left, wide));

            if (L::bits (L::feq (leftFrequency, rightFrequency)) == allLanes)
            {
                assign (g.right, everyLane ? left : blend (g.right, left, wide));
            }
            else
            {
                const Sets right = makeSets (g, rightFrequency, Q, linearGain);
                assign (g.right, everyLane ? right : blend (g.right, right, wide));
            }

            g.ticked = L::for_ (g.ticked, tickMask);

            // A filter goes on ticking while any of its glides runs.
            I gliding = izero();
            for (const auto& ramp : g.ramps)
                gliding = L::ior (gliding, L::igt (ramp.countdown, izero()));
            g.tickNeeded = L::fblend (g.tickNeeded, L::asF (gliding), tickMask);
        }

        /** One section per lane, as QRVIIRFilter runs it; lanes outside the mask keep their
            memories. Returns the outputs rounded to float and widened again. */
        __attribute__ ((always_inline))
        static inline D section (const Sets& c, D& s1, D& s2, D x, DMask mask) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            const D y = add (mul (c.b0, x), s1);
            const D n1 = sub (add (mul (c.b1, x), s2), mul (c.a1, y));
            const D n2 = sub (mul (c.b2, x), mul (c.a2, y));
            s1 = L::dblend (s1, n1, mask);
            s2 = L::dblend (s2, n2, mask);
            return L::rounded (y);
        }

        /** A ramp's next value in a steady run (see steadiness): one that runs in every lane
            through the run advances without reaching its target; one that runs in none gives its
            targets. The same values as nextValue. */
        __attribute__ ((always_inline))
        static inline F steadyNextValue (Ramp& ramp, bool running, bool multiplicative) noexcept
        {
            if (! running)
                return ramp.target;

            ramp.value = multiplicative ? L::fmul (ramp.value, ramp.step) : L::fadd (ramp.value, ramp.step);
            ramp.countdown = L::isub (ramp.countdown, L::iset (1));
            return ramp.value;
        }

        /** tick for every lane of a steady run: no spread, no clamp or sanitising that would
            change a value, every filter ticking on. The same sets and glides as tick. */
        __attribute__ ((always_inline))
        static inline void steadyTick (Group& g, int runningRamps) noexcept
        {
            const F frequency = steadyNextValue (g.ramps[Filter::frequencyIndex], (runningRamps & 1) != 0, true);
            const F q = steadyNextValue (g.ramps[Filter::qIndex], (runningRamps & 2) != 0, false);
            const F gain = steadyNextValue (g.ramps[Filter::gainIndex], (runningRamps & 4) != 0, false);

            const Sets sets = makeSets<true> (g, frequency, L::widen (q), L::widen (gain));
            assign (g.left, sets);
            assign (g.right, sets);
            g.ticked = L::asF (L::iset (-1));
        }

        /** section for every lane. */
        __attribute__ ((always_inline))
        static inline D steadySection (const Sets& c, D& s1, D& s2, D x) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            const D y = add (mul (c.b0, x), s1);
            s1 = sub (add (mul (c.b1, x), s2), mul (c.a1, y));
            s2 = sub (mul (c.b2, x), mul (c.a2, y));
            return L::rounded (y);
        }

        /** Whether the steps of a run in which every path works can take steadyTick, which
            ramps then run (bit k for ramp k), and how many steps from now (at most endStep) they
            can run to (endStep is lowered to it). They can when, in every real lane: the filter
            ticks at its next sample; each of frequency, Q and gain either glides in every lane
            (until endStep, which lowers endStep to where the first glide could end) or in none;
            spread glides in none and stands at 0; and every value the frequency, Q and gain take
            (between their value and target, widened by what float rounding can add) lies within
            the clamps of the filter and of the recipe. Returns -1 when they cannot. */
        static int steadiness (const Group* groups, int numGroups, int numPaths, int& endStep) noexcept
        {
            int running = 0, still = 0;

            struct Bounds { double low, high; };
            Bounds ranges[3] { { 1.0e300, -1.0e300 }, { 1.0e300, -1.0e300 }, { 1.0e300, -1.0e300 } };
            double highestFrequency = 1.0e300;

            for (int j = 0; j < numGroups; ++j)
            {
                const Group& g = groups[j];
                alignas (64) float value[3][lanes], target[3][lanes], spread[lanes], highest[lanes], tickNeeded[lanes];
                alignas (64) int countdown[4][lanes], path[lanes];

                for (int k = 0; k < 3; ++k)
                {
                    L::fstore (value[k], g.ramps[k].value);
                    L::fstore (target[k], g.ramps[k].target);
                }

                for (int k = 0; k < 4; ++k)
                    L::istore (countdown[k], g.ramps[k].countdown);

                L::fstore (spread, g.ramps[Filter::spreadIndex].target);
                L::fstore (highest, g.highestFrequency);
                L::fstore (tickNeeded, g.tickNeeded);
                L::istore (path, g.path);

                for (int lane = 0; lane < lanes; ++lane)
                {
                    if (path[lane] >= numPaths)
                        continue;

                    std::uint32_t tickBits;
                    std::memcpy (&tickBits, tickNeeded + lane, sizeof (tickBits));

                    if (tickBits == 0 || countdown[Filter::spreadIndex][lane] != 0 || spread[lane] != 0.0f)
                        return -1;

                    highestFrequency = std::min (highestFrequency, (double) highest[lane]);

                    for (int k = 0; k < 3; ++k)
                    {
                        // A lane ticks at most once a step: a glide that counts down c more
                        // steps runs through the first c - 1 steps from here.
                        const bool glides = countdown[k][lane] > 0;
                        (glides ? running : still) |= 1 << k;

                        if (glides)
                            endStep = std::min (endStep, countdown[k][lane] - 1);

                        // A ramp at rest gives its target; a gliding one values between where it
                        // stands and its target, give or take the rounding of its step and of
                        // every step taken: well under 2^-21 of the larger end per step of the
                        // glide.
                        const double a = glides ? (double) value[k][lane] : (double) target[k][lane];
                        const double b = (double) target[k][lane];

                        if (! std::isfinite (a) || ! std::isfinite (b))
                            return -1;

                        const double margin = glides ? (double) (countdown[k][lane] + 2) * 4.76837158203125e-7 * std::max (std::abs (a), std::abs (b)) : 0.0;
                        ranges[k].low = std::min (ranges[k].low, std::min (a, b) - margin);
                        ranges[k].high = std::max (ranges[k].high, std::max (a, b) + margin);
                    }
                }
            }

            const double lowest[3] { Filter::lowestFrequency, lowestQ, lowestGain };
            const double highestValue[3] { highestFrequency, highestQ, highestGain };

            for (int k = 0; k < 3; ++k)
                if (! (ranges[k].low >= lowest[k] && ranges[k].high <= highestValue[k]))
                    return -1;

            // Each ramp must run in every lane or in none, and some ramp must run (the filters tick
            // on).
            if ((running & still) != 0 || running == 0)
                return -1;

            return running;
        }

        //==============================================================================
        static Sets loadSets (const QRVIIRCoefficients* const (&sets)[lanes]) noexcept
        {
            alignas (64) double values[5][lanes];

            // Pads pass their input on: b0 = 1, the rest 0.
            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto* set = sets[lane];
                values[0][lane] = set != nullptr ? set->getB0() : 1.0;
                values[1][lane] = set != nullptr ? set->getB1() : 0.0;
                values[2][lane] = set != nullptr ? set->getB2() : 0.0;
                values[3][lane] = set != nullptr ? set->getA1() : 0.0;
                values[4][lane] = set != nullptr ? set->getA2() : 0.0;
            }

            return { L::dload (values[0]), L::dload (values[1]), L::dload (values[2]), L::dload (values[3]), L::dload (values[4]) };
        }

        /** Fills a group from the filters of its lanes (null for pads). */
        static void load (Group& g, Filter* const (&filters)[lanes], const int (&paths)[lanes]) noexcept
        {
            alignas (64) float value[4][lanes], target[4][lanes], step[4][lanes], highest[lanes], zeros[lanes] {};
            alignas (64) int countdown[4][lanes], tickNeeded[lanes], pathLanes[lanes];
            alignas (64) double twoPiOverRate[lanes], highestRecipe[lanes], s1Left[lanes], s2Left[lanes], s1Right[lanes], s2Right[lanes];
            alignas (64) float peak[lanes], highShelf[lanes];
            const QRVIIRCoefficients* leftSets[lanes] {};
            const QRVIIRCoefficients* rightSets[lanes] {};
            g.modes = 0;

            for (int lane = 0; lane < lanes; ++lane)
            {
                Filter* filter = filters[lane];
                const double rate = filter != nullptr ? (double) filter->getSampleRate() : 44100.0;
                twoPiOverRate[lane] = 2.0 * pi / rate;
                highestRecipe[lane] = rate * highestFrequencyRatio;
                highest[lane] = filter != nullptr ? filter->getHighestFrequency() : 22050.0f;
                const int mode = filter != nullptr ? filter->getMode() : (int) QRVFilterMode::peak;
                peak[lane] = mode == (int) QRVFilterMode::peak ? -1.0f : 0.0f;
                highShelf[lane] = mode == (int) QRVFilterMode::highShelf ? -1.0f : 0.0f;
                pathLanes[lane] = paths[lane];

                if (filter != nullptr)
                    g.modes |= 1 << mode;

                for (size_t k = 0; k < 4; ++k)
                {
                    const QRVSmoothedValue* ramp = filter != nullptr ? &filter->getSmoothedValue (k) : nullptr;
                    value[k][lane] = ramp != nullptr ? ramp->getCurrentValue() : 1.0f;
                    target[k][lane] = ramp != nullptr ? ramp->getTargetValue() : 1.0f;
                    step[k][lane] = ramp != nullptr ? ramp->getStep() : 0.0f;
                    countdown[k][lane] = ramp != nullptr ? ramp->getCountdown() : 0;
                }

                tickNeeded[lane] = filter != nullptr && (filter->isUpdateNeeded() || filter->getLastUpdateKind() != Filter::stereoUpdate) ? -1 : 0;
                leftSets[lane] = filter != nullptr ? &filter->getLeftCoefficients() : nullptr;
                rightSets[lane] = filter != nullptr ? &filter->getRightCoefficients() : nullptr;
                s1Left[lane] = filter != nullptr ? filter->getLeftSection().getState1() : 0.0;
                s2Left[lane] = filter != nullptr ? filter->getLeftSection().getState2() : 0.0;
                s1Right[lane] = filter != nullptr ? filter->getRightSection().getState1() : 0.0;
                s2Right[lane] = filter != nullptr ? filter->getRightSection().getState2() : 0.0;
            }

            for (int k = 0; k < 4; ++k)
            {
                g.ramps[k].value = L::fload (value[k]);
                g.ramps[k].target = L::fload (target[k]);
                g.ramps[k].step = L::fload (step[k]);
                g.ramps[k].countdown = L::iload (countdown[k]);
            }

            g.path = L::iload (pathLanes);
            g.tickNeeded = L::asF (L::iload (tickNeeded));
            g.ticked = L::fload (zeros);
            g.highestFrequency = L::fload (highest);
            g.twoPiOverRate = L::dload (twoPiOverRate);
            g.highestRecipeFrequency = L::dload (highestRecipe);
            g.peakLanes = L::dmask (L::fload (peak));
            g.highShelfLanes = L::dmask (L::fload (highShelf));
            g.left = loadSets (leftSets);
            g.right = loadSets (rightSets);
            g.s1Left = L::dload (s1Left);
            g.s2Left = L::dload (s2Left);
            g.s1Right = L::dload (s1Right);
            g.s2Right = L::dload (s2Right);
            g.inputLeft = g.inputRight = L::dzero();
        }

        /** Whether every memory of the group's real lanes is finite. */
        static bool isFinite (const Group& g, Filter* const (&filters)[lanes]) noexcept
        {
            using namespace QRVIIRRecipeHelpers;

            // Anything times 0 is 0, except infinities and NaN, which give NaN.
            const D zero = L::dzero();
            const D sum = add (add (mul (g.s1Left, zero), mul (g.s2Left, zero)), add (mul (g.s1Right, zero), mul (g.s2Right, zero)));
            alignas (64) double values[lanes];
            L::dstore (values, sum);

            for (int lane = 0; lane < lanes; ++lane)
                if (filters[lane] != nullptr && values[lane] != 0.0)
                    return false;

            return true;
        }

        /** Hands the group's glides, sets and memories back to the filters of its lanes. */
        static void store (const Group& g, Filter* const (&filters)[lanes]) noexcept
        {
            alignas (64) float value[4][lanes];
            alignas (64) int countdown[4][lanes], ticked[lanes];
            alignas (64) double sets[2][5][lanes], states[4][lanes];

            for (int k = 0; k < 4; ++k)
            {
                L::fstore (value[k], g.ramps[k].value);
                L::istore (countdown[k], g.ramps[k].countdown);
            }

            L::istore (ticked, L::asI (g.ticked));

            const Sets* channels[2] { &g.left, &g.right };
            for (int channel = 0; channel < 2; ++channel)
            {
                L::dstore (sets[channel][0], channels[channel]->b0);
                L::dstore (sets[channel][1], channels[channel]->b1);
                L::dstore (sets[channel][2], channels[channel]->b2);
                L::dstore (sets[channel][3], channels[channel]->a1);
                L::dstore (sets[channel][4], channels[channel]->a2);
            }

            L::dstore (states[0], g.s1Left);
            L::dstore (states[1], g.s2Left);
            L::dstore (states[2], g.s1Right);
            L::dstore (states[3], g.s2Right);

            for (int lane = 0; lane < lanes; ++lane)
            {
                Filter* filter = filters[lane];
                if (filter == nullptr)
                    continue;

                for (size_t k = 0; k < 4; ++k)
                    filter->getSmoothedValue (k).setGlidePosition (value[k][lane], countdown[k][lane]);

                if (ticked[lane] != 0)
                {
                    const auto left = QRVIIRCoefficients::secondOrder (sets[0][0][lane], sets[0][1][lane], sets[0][2][lane], sets[0][3][lane], sets[0][4][lane]);
                    const auto right = QRVIIRCoefficients::secondOrder (sets[1][0][lane], sets[1][1][lane], sets[1][2][lane], sets[1][3][lane], sets[1][4][lane]);
                    filter->setLastUpdateKind (Filter::stereoUpdate);
                    filter->installCoefficients (left, right);
                    filter->markTicked();
                }

                filter->getLeftSection().setState (states[0][lane], states[1][lane]);
                filter->getRightSection().setState (states[2][lane], states[3][lane]);
            }
        }

        /** Steps first to last (exclusive) of the pipeline of numPaths paths in numGroups groups
            over numSamples samples. With FixedGroups the count is known to the compiler; with
            Steady, every path works at every step and runningRamps are the ramps that run (see
            steadiness). */
        template <bool Steady, int FixedGroups = 0>
        static void run (Group* groups, int numGroups, int numPaths, float* left, float* right, int numSamples,
                         int first, int last, int runningRamps) noexcept
        {
            if constexpr (FixedGroups > 0)
                numGroups = FixedGroups;

            const int lastPath = numPaths - 1;
            const int outputGroup = lastPath % numGroups;
            const int outputLane = lastPath / numGroups;
            const I numPathsLanes = L::iset (numPaths);
            D outputsLeft[maximumGroups], outputsRight[maximumGroups];

            for (int t = first; t < last; ++t)
            {
                // Path k works at step t on sample t - k.
                const I after = L::iset (t);
                const I before = L::iset (t - numSamples + 1);

                for (int j = 0; j < numGroups; ++j)
                {
                    Group& g = groups[j];

                    if constexpr (Steady)
                    {
                        steadyTick (g, runningRamps);
                        outputsLeft[j] = steadySection (g.left, g.s1Left, g.s2Left, g.inputLeft);
                        outputsRight[j] = steadySection (g.right, g.s1Right, g.s2Right, g.inputRight);
                        continue;
                    }

                    const I idle = L::ior (L::igt (g.path, after), L::ilt (g.path, before));
                    const F working = L::asF (L::iandnot (idle, L::ilt (g.path, numPathsLanes)));
                    const F tickMask = L::fand (working, g.tickNeeded);

                    if (L::bits (tickMask) != 0)
                        tick (g, tickMask);

                    const DMask mask = L::dmask (working);
                    outputsLeft[j] = section (g.left, g.s1Left, g.s2Left, g.inputLeft, mask);
                    outputsRight[j] = section (g.right, g.s1Right, g.s2Right, g.inputRight, mask);
                }

                if (t >= lastPath)
                {
                    alignas (64) double outLeft[lanes], outRight[lanes];
                    L::dstore (outLeft, outputsLeft[outputGroup]);
                    L::dstore (outRight, outputsRight[outputGroup]);
                    left[t - lastPath] = (float) outLeft[outputLane];
                    right[t - lastPath] = (float) outRight[outputLane];
                }

                // Next step: group 0 takes sample t + 1 in its first lane and the last group's
                // outputs moved up a lane in the others; every other group the outputs of the
                // group before it.
                const int n = std::min (t + 1, numSamples - 1);
                groups[0].inputLeft = L::shiftedIn (outputsLeft[numGroups - 1], (double) left[n]);
                groups[0].inputRight = L::shiftedIn (outputsRight[numGroups - 1], (double) right[n]);

                for (int j = 1; j < numGroups; ++j)
                {
                    groups[j].inputLeft = outputsLeft[j - 1];
                    groups[j].inputRight = outputsRight[j - 1];
                }
            }
        }

        /** Every step: the filling and the draining of the pipeline as they come, the steps in
            between (every path working) steady where they can be. */
        template <int FixedGroups = 0>
        static void runAll (Group* groups, int numGroups, int numPaths, float* left, float* right, int numSamples) noexcept
        {
            const int lastPath = numPaths - 1;
            const int total = numSamples + lastPath;
            const int fullFrom = std::min (lastPath, numSamples);
            const int fullTo = std::max (fullFrom, numSamples);

            // The steady steps end where the first glide could end (counted from the first step,
            // for the filling steps tick too).
            int steadyTo = fullTo;
            const int steady = fullTo > fullFrom ? steadiness (groups, numGroups, numPaths, steadyTo) : -1;

            if (steady < 0 || steadyTo <= fullFrom)
            {
                run<false, FixedGroups> (groups, numGroups, numPaths, left, right, numSamples, 0, total, -1);
                return;
            }

            run<false, FixedGroups> (groups, numGroups, numPaths, left, right, numSamples, 0, fullFrom, -1);
            run<true, FixedGroups> (groups, numGroups, numPaths, left, right, numSamples, fullFrom, steadyTo, steady);
            run<false, FixedGroups> (groups, numGroups, numPaths, left, right, numSamples, steadyTo, total, -1);
        }

        /** One or two groups are copied into local variables for the run, so that the compiler
            keeps them in registers from step to step rather than in the group array. */
        template <int FixedGroups>
        static void runLocal (Group* groups, int numPaths, float* left, float* right, int numSamples) noexcept
        {
            Group local[FixedGroups];

            for (int j = 0; j < FixedGroups; ++j)
                local[j] = groups[j];

            runAll<FixedGroups> (local, FixedGroups, numPaths, left, right, numSamples);

            for (int j = 0; j < FixedGroups; ++j)
                groups[j] = local[j];
        }

        static bool outputIsFinite (const float* samples, int numSamples) noexcept
        {
            std::uint32_t notFinite = 0;

            for (int n = 0; n < numSamples; ++n)
            {
                std::uint32_t sampleBits;
                std::memcpy (&sampleBits, samples + n, sizeof (sampleBits));
                notFinite |= (sampleBits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
            }

            return notFinite == 0;
        }

        /** QRVTiravo_GlideRun::runSeries at this width; at most maximumGroups x lanes paths. */
        static bool runSeries (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept
        {
            if (numSamples <= 0)
                return true;

            const int numPaths = (int) stages.size();
            const int numGroups = (numPaths + lanes - 1) / lanes;
            Group groups[maximumGroups];
            Filter* filters[maximumGroups][lanes];

            for (int j = 0; j < numGroups; ++j)
            {
                int paths[lanes];
                for (int lane = 0; lane < lanes; ++lane)
                {
                    paths[lane] = j + lane * numGroups;
                    filters[j][lane] = paths[lane] < numPaths ? stages[(size_t) paths[lane]].filter : nullptr;
                }

                load (groups[j], filters[j], paths);
            }

            // The first input: path 0 takes sample 0 at step 0.
            groups[0].inputLeft = L::shiftedIn (L::dzero(), (double) left[0]);
            groups[0].inputRight = L::shiftedIn (L::dzero(), (double) right[0]);

            if (numGroups == 1)
                runLocal<1> (groups, numPaths, left, right, numSamples);
            else if (numGroups == 2)
                runLocal<2> (groups, numPaths, left, right, numSamples);
            else
                runAll (groups, numGroups, numPaths, left, right, numSamples);

            if (! outputIsFinite (left, numSamples) || ! outputIsFinite (right, numSamples))
                return false;

            for (int j = 0; j < numGroups; ++j)
                if (! isFinite (groups[j], filters[j]))
                    return false;

            for (int j = 0; j < numGroups; ++j)
                store (groups[j], filters[j]);

            return true;
        }
    };
}
}

#pragma GCC diagnostic pop
