#pragma once

#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"
#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

#include <immintrin.h>

#include <algorithm>

/** The vector run of stereo filters at rest in series (QRVTiravo_StereoRun), written once for two
    widths: two paths (both channels each) per AVX vector, four per AVX-512 vector. A width is a
    lanes type (Avx2Sections, Avx512Sections); every lane does the plain arithmetic of
    QRVIIRFilter at either width, so both give the samples of the scalar run bit for bit.

    Like QRVIIRRecipeHelpers, the templates have internal linkage and are compiled for the
    instruction set of the "#pragma GCC target" region the including file puts them in.

    Audio thread; allocates nothing. */

// The vector types carry may_alias, which a template argument drops; nothing here reads memory
// through a pointer to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace QRVTiravo_StereoKernelHelpers
{
    /** Two paths per vector: lanes path j left, right, path j + P left, right. */
    struct Avx2Sections
    {
        static constexpr int paths = 2;
        using D = __m256d;
        using Mask = __m256d;

        #define QRV_AVX2 __attribute__ ((target ("avx2"), always_inline))
        QRV_AVX2 static D load (const double* p) noexcept        { return _mm256_load_pd (p); }
        QRV_AVX2 static void store (double* p, D a) noexcept     { _mm256_store_pd (p, a); }
        QRV_AVX2 static D zero() noexcept                        { return _mm256_setzero_pd(); }
        /** The lanes of the paths whose flag is set. */
        QRV_AVX2 static Mask mask (const bool (&flags)[paths]) noexcept
        {
            const double first = flags[0] ? -1.0 : 0.0, second = flags[1] ? -1.0 : 0.0;
            return _mm256_setr_pd (first, first, second, second);
        }
        /** mask ? b : a, lane by lane. */
        QRV_AVX2 static D blend (D a, D b, Mask m) noexcept      { return _mm256_blendv_pd (a, b, m); }
        QRV_AVX2 static D rounded (D a) noexcept                 { return _mm256_cvtps_pd (_mm256_cvtpd_ps (a)); }
        /** The first path's lanes take the sample pair, the others the lanes of a that are one
            path lower. */
        QRV_AVX2 static D shiftedIn (D a, float left, float right) noexcept
        {
            return _mm256_permute2f128_pd (_mm256_setr_pd ((double) left, (double) right, 0.0, 0.0), a, 0x20);
        }
        #undef QRV_AVX2
    };

    /** Four paths per vector: lanes path j, j + P, j + 2 P, j + 3 P, left and right each. */
    struct Avx512Sections
    {
        static constexpr int paths = 4;
        using D = __m512d;
        using Mask = __mmask8;

        #define QRV_AVX512 __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl"), always_inline))
        QRV_AVX512 static D load (const double* p) noexcept        { return _mm512_load_pd (p); }
        QRV_AVX512 static void store (double* p, D a) noexcept     { _mm512_store_pd (p, a); }
        QRV_AVX512 static D zero() noexcept                        { return _mm512_setzero_pd(); }
        QRV_AVX512 static Mask mask (const bool (&flags)[paths]) noexcept
        {
            unsigned bits = 0;
            for (int k = 0; k < paths; ++k)
                bits |= flags[k] ? 3u << (2 * k) : 0u;
            return (__mmask8) bits;
        }
        QRV_AVX512 static D blend (D a, D b, Mask m) noexcept      { return _mm512_mask_blend_pd (m, a, b); }
        QRV_AVX512 static D rounded (D a) noexcept                 { return _mm512_cvtps_pd (_mm512_cvtpd_ps (a)); }
        QRV_AVX512 static D shiftedIn (D a, float left, float right) noexcept
        {
            const __m512i up = _mm512_setr_epi64 (8, 9, 0, 1, 2, 3, 4, 5);
            const __m512d pair = _mm512_castpd128_pd512 (_mm_setr_pd ((double) left, (double) right));
            return _mm512_permutex2var_pd (a, up, pair);
        }
        #undef QRV_AVX512
    };

namespace
{
    using RestingStage = QRVTiravo_PathSet::RestingStage;

    /** Path k works at step t on sample t - skew k: a path takes what the path before it gave
        skew steps earlier, so that the wait for a section's result and its rounding to float is
        spread over two steps rather than held up by one. */
    constexpr int skew = 2;

    inline bool isWorking (int path, int t, int numSamples) noexcept
    {
        const int sample = t - skew * path;
        return sample >= 0 && sample < numSamples;
    }

    /** The kernel at one width. */
    template <typename L>
    struct Kernel
    {
        using D = typename L::D;
        using Mask = typename L::Mask;
        static constexpr int paths = L::paths;
        static constexpr int lanes = 2 * paths;
        static constexpr int maximumVectors = (QRVTiravo_StereoRun::maximumPaths + paths - 1) / paths;

        /** The sections of the paths j, j + P, .. (P vectors). A missing path passes its input
            on (b0 = 1, the rest 0). Paths P apart share a vector so that each vector's next
            input comes whole from the vector before it: no vector waits on its own output but
            through the first one. */
        struct Sections
        {
            D b0, b1, b2, a1, a2, s1, s2;
        };

        static void load (const RestingStage* stages, size_t numStages, Sections* vectors, int numVectors) noexcept
        {
            for (int j = 0; j < numVectors; ++j)
            {
                alignas (64) double values[7][lanes];

                for (int slot = 0; slot < paths; ++slot)
                {
                    const size_t k = (size_t) (j + slot * numVectors);
                    const RestingStage* stage = k < numStages ? &stages[k] : nullptr;

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        const int lane = 2 * slot + channel;
                        values[0][lane] = stage != nullptr ? stage->b0[channel] : 1.0;
                        values[1][lane] = stage != nullptr ? stage->b1[channel] : 0.0;
                        values[2][lane] = stage != nullptr ? stage->b2[channel] : 0.0;
                        values[3][lane] = stage != nullptr ? stage->a1[channel] : 0.0;
                        values[4][lane] = stage != nullptr ? stage->a2[channel] : 0.0;
                        values[5][lane] = stage != nullptr ? stage->s1[channel] : 0.0;
                        values[6][lane] = stage != nullptr ? stage->s2[channel] : 0.0;
                    }
                }

                auto& v = vectors[j];
                v.b0 = L::load (values[0]);
                v.b1 = L::load (values[1]);
                v.b2 = L::load (values[2]);
                v.a1 = L::load (values[3]);
                v.a2 = L::load (values[4]);
                v.s1 = L::load (values[5]);
                v.s2 = L::load (values[6]);
            }
        }

        static void store (RestingStage* stages, size_t numStages, const Sections* vectors, int numVectors) noexcept
        {
            for (int j = 0; j < numVectors; ++j)
            {
                alignas (64) double s1[lanes], s2[lanes];
                L::store (s1, vectors[j].s1);
                L::store (s2, vectors[j].s2);

                for (int slot = 0; slot < paths; ++slot)
                {
                    const size_t k = (size_t) (j + slot * numVectors);
                    if (k >= numStages)
                        break;

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        stages[k].s1[channel] = s1[2 * slot + channel];
                        stages[k].s2[channel] = s2[2 * slot + channel];
                    }
                }
            }
        }

        /** One step of one vector of sections; with Masked set, lanes of the paths idle at this
            step keep their memories. Returns the outputs rounded to float and widened again. */
        template <bool Masked>
        __attribute__ ((always_inline))
        static inline D step (Sections& v, D x, Mask keep) noexcept
        {
            using namespace QRVIIRRecipeHelpers;
            const D y = add (mul (v.b0, x), v.s1);
            const D s1 = sub (add (mul (v.b1, x), v.s2), mul (v.a1, y));
            const D s2 = sub (mul (v.b2, x), mul (v.a2, y));

            if constexpr (Masked)
            {
                v.s1 = L::blend (s1, v.s1, keep);
                v.s2 = L::blend (s2, v.s2, keep);
            }
            else
            {
                v.s1 = s1;
                v.s2 = s2;
            }

            return L::rounded (y);
        }

        /** Steps from first to last (exclusive) of the pipeline of P vectors over numSamples
            samples; older holds each vector's outputs of the step before. With FixedVectors the
            count is known to the compiler. */
        template <bool Masked, int FixedVectors = 0>
        static void run (Sections* vectors, int numVectors, D* inputs, D* older, float* left, float* right, int numSamples,
                         int first, int last) noexcept
        {
            if constexpr (FixedVectors > 0)
                numVectors = FixedVectors;

            const int lastPath = paths * numVectors - 1;
            D outputs[maximumVectors];

            for (int t = first; t < last; ++t)
            {
                for (int j = 0; j < numVectors; ++j)
                {
                    Mask keep {};

                    if constexpr (Masked)
                    {
                        bool idle[paths];
                        for (int slot = 0; slot < paths; ++slot)
                            idle[slot] = ! isWorking (j + slot * numVectors, t, numSamples);
                        keep = L::mask (idle);
                    }

                    outputs[j] = step<Masked> (vectors[j], inputs[j], keep);
                }

                // Next step: path 0 takes sample t + 1 (while there is one) and the paths P, 2 P,
                // .. what the paths before them gave a step ago; every other vector what the
                // vector before it gave a step ago.
                const int n = std::min (t + 1, numSamples - 1);
                inputs[0] = L::shiftedIn (older[numVectors - 1], left[n], right[n]);

                for (int j = 1; j < numVectors; ++j)
                    inputs[j] = older[j - 1];

                for (int j = 0; j < numVectors; ++j)
                    older[j] = outputs[j];

                if (t >= skew * lastPath)
                {
                    alignas (64) double out[lanes];
                    L::store (out, outputs[numVectors - 1]);
                    left[t - skew * lastPath] = (float) out[lanes - 2];
                    right[t - skew * lastPath] = (float) out[lanes - 1];
                }
            }
        }

        /** A few vectors at a time, their count known to the compiler, keep their memories in
            registers from step to step: the step's own feedback is then all that each waits on. */
        template <int FixedVectors>
        static void runFixed (Sections* vectors, D* inputs, D* older, float* left, float* right, int numSamples, int first, int last) noexcept
        {
            Sections local[FixedVectors];
            D localInputs[FixedVectors], localOlder[FixedVectors];

            for (int j = 0; j < FixedVectors; ++j)
            {
                local[j] = vectors[j];
                localInputs[j] = inputs[j];
                localOlder[j] = older[j];
            }

            run<false, FixedVectors> (local, FixedVectors, localInputs, localOlder, left, right, numSamples, first, last);

            for (int j = 0; j < FixedVectors; ++j)
            {
                vectors[j] = local[j];
                inputs[j] = localInputs[j];
                older[j] = localOlder[j];
            }
        }

        static void runFull (Sections* vectors, int numVectors, D* inputs, D* older, float* left, float* right, int numSamples, int first, int last) noexcept
        {
            switch (numVectors)
            {
                case 1:  runFixed<1> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 2:  runFixed<2> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 3:  runFixed<3> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 4:  runFixed<4> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 5:  runFixed<5> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 6:  runFixed<6> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 7:  runFixed<7> (vectors, inputs, older, left, right, numSamples, first, last); break;
                case 8:  runFixed<8> (vectors, inputs, older, left, right, numSamples, first, last); break;
                default: run<false> (vectors, numVectors, inputs, older, left, right, numSamples, first, last); break;
            }
        }

        /** QRVTiravo_StereoRun::runSeries at this width. */
        static void runSeries (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept
        {
            if (numSamples <= 0)
                return;

            const int numVectors = (int) (numStages + paths - 1) / paths;
            const int lastPath = paths * numVectors - 1;
            Sections vectors[maximumVectors];
            D inputs[maximumVectors], older[maximumVectors];
            load (stages, numStages, vectors, numVectors);

            for (int j = 0; j < numVectors; ++j)
                inputs[j] = older[j] = L::zero();

            // The first input: stage 0 takes sample 0 at step 0.
            inputs[0] = L::shiftedIn (L::zero(), left[0], right[0]);

            // Filling and draining, some paths idle: masked; in between every path works.
            const int total = numSamples + skew * lastPath;
            const int fullFrom = std::min (skew * lastPath, total);
            const int fullTo = std::max (fullFrom, numSamples);

            run<true> (vectors, numVectors, inputs, older, left, right, numSamples, 0, fullFrom);
            runFull (vectors, numVectors, inputs, older, left, right, numSamples, fullFrom, fullTo);
            run<true> (vectors, numVectors, inputs, older, left, right, numSamples, fullTo, total);

            store (stages, numStages, vectors, numVectors);
        }
    };
}
}

#pragma GCC diagnostic pop
