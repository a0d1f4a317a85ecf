#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

#include "engine/dsp/QRVSimdSupport.h"

#include <immintrin.h>

#include <algorithm>

namespace
{
    using RestingStage = QRVTiravo_PathSet::RestingStage;
    constexpr int maximumVectors = QRVTiravo_StereoRun::maximumPaths / 2;

    /** The sections of paths j and j + P (P pairs), lanes: path j left, right, path j + P left,
        right. A missing second path passes its input on (b0 = 1, the rest 0). Paths P apart
        share a vector so that each vector's next input comes whole from the vector before it:
        no vector waits on its own output but through the first one. */
    struct SectionPair
    {
        __m256d b0, b1, b2, a1, a2, s1, s2;
    };

    __attribute__ ((target ("avx2")))
    inline __m256d _lanes (const double (&first)[2], const double* second, double missing) noexcept
    {
        return _mm256_setr_pd (first[0], first[1], second != nullptr ? second[0] : missing, second != nullptr ? second[1] : missing);
    }

    __attribute__ ((target ("avx2")))
    void _load (const RestingStage* stages, size_t numStages, SectionPair* pairs, int numPairs) noexcept
    {
        for (int j = 0; j < numPairs; ++j)
        {
            const auto& a = stages[j];
            const RestingStage* b = (size_t) (j + numPairs) < numStages ? &stages[j + numPairs] : nullptr;
            auto& p = pairs[j];
            p.b0 = _lanes (a.b0, b != nullptr ? b->b0 : nullptr, 1.0);
            p.b1 = _lanes (a.b1, b != nullptr ? b->b1 : nullptr, 0.0);
            p.b2 = _lanes (a.b2, b != nullptr ? b->b2 : nullptr, 0.0);
            p.a1 = _lanes (a.a1, b != nullptr ? b->a1 : nullptr, 0.0);
            p.a2 = _lanes (a.a2, b != nullptr ? b->a2 : nullptr, 0.0);
            p.s1 = _lanes (a.s1, b != nullptr ? b->s1 : nullptr, 0.0);
            p.s2 = _lanes (a.s2, b != nullptr ? b->s2 : nullptr, 0.0);
        }
    }

    __attribute__ ((target ("avx2")))
    void _store (RestingStage* stages, size_t numStages, const SectionPair* pairs, int numPairs) noexcept
    {
        for (int j = 0; j < numPairs; ++j)
        {
            alignas (32) double s1[4], s2[4];
            _mm256_store_pd (s1, pairs[j].s1);
            _mm256_store_pd (s2, pairs[j].s2);

            for (int half = 0; half < 2; ++half)
            {
                const size_t k = (size_t) (j + half * numPairs);
                if (k >= numStages)
                    break;

                stages[k].s1[0] = s1[2 * half];
                stages[k].s1[1] = s1[2 * half + 1];
                stages[k].s2[0] = s2[2 * half];
                stages[k].s2[1] = s2[2 * half + 1];
            }
        }
    }

    /** Path k works at step t on sample t - skew k: a path takes what the path before it gave
        skew steps earlier, so that the wait for a section's result and its rounding to float is
        spread over two steps rather than held up by one. */
    constexpr int skew = 2;

    inline bool _isWorking (int path, int t, int numSamples) noexcept
    {
        const int sample = t - skew * path;
        return sample >= 0 && sample < numSamples;
    }

    /** One step of one pair of sections; with keep set, lanes whose path is idle at this step
        keep their memories. Returns the outputs rounded to float and widened again. */
    template <bool Masked>
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d _step (SectionPair& p, __m256d x, __m256d keep) noexcept
    {
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (p.b0, x), p.s1);
        const __m256d s1 = _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (p.b1, x), p.s2), _mm256_mul_pd (p.a1, y));
        const __m256d s2 = _mm256_sub_pd (_mm256_mul_pd (p.b2, x), _mm256_mul_pd (p.a2, y));

        if constexpr (Masked)
        {
            p.s1 = _mm256_blendv_pd (s1, p.s1, keep);
            p.s2 = _mm256_blendv_pd (s2, p.s2, keep);
        }
        else
        {
            p.s1 = s1;
            p.s2 = s2;
        }

        return _mm256_cvtps_pd (_mm256_cvtpd_ps (y));
    }

    /** Steps from first to last (exclusive) of the pipeline of numPaths (padded to 2 numPairs)
        over numSamples samples. older holds each vector's outputs of the step before. */
    template <bool Masked, int FixedPairs = 0>
    __attribute__ ((target ("avx2")))
    void _run (SectionPair* pairs, int numPairs, __m256d* inputs, __m256d* older, float* left, float* right, int numSamples,
               int first, int last) noexcept
    {
        if constexpr (FixedPairs > 0)
            numPairs = FixedPairs;

        const int lastPath = 2 * numPairs - 1;
        __m256d outputs[maximumVectors];

        for (int t = first; t < last; ++t)
        {
            for (int j = 0; j < numPairs; ++j)
            {
                __m256d keep = _mm256_setzero_pd();

                if constexpr (Masked)
                {
                    const bool firstIdle = ! _isWorking (j, t, numSamples);
                    const bool secondIdle = ! _isWorking (j + numPairs, t, numSamples);
                    keep = _mm256_setr_pd (firstIdle ? -1.0 : 0.0, firstIdle ? -1.0 : 0.0,
                                           secondIdle ? -1.0 : 0.0, secondIdle ? -1.0 : 0.0);
                }

                outputs[j] = _step<Masked> (pairs[j], inputs[j], keep);
            }

            // Next step: path 0 takes sample t + 1 (while there is one) and path P what path
            // P - 1 gave a step ago; every other vector what the vector before it gave a step ago.
            const int n = std::min (t + 1, numSamples - 1);
            const __m256d sample = _mm256_setr_pd ((double) left[n], (double) right[n], 0.0, 0.0);
            inputs[0] = _mm256_permute2f128_pd (sample, older[numPairs - 1], 0x20);

            for (int j = 1; j < numPairs; ++j)
                inputs[j] = older[j - 1];

            for (int j = 0; j < numPairs; ++j)
                older[j] = outputs[j];

            if (t >= skew * lastPath)
            {
                alignas (32) double out[4];
                _mm256_store_pd (out, outputs[numPairs - 1]);
                left[t - skew * lastPath] = (float) out[2];
                right[t - skew * lastPath] = (float) out[3];
            }
        }
    }
}

namespace
{
    /** A few vectors at a time, their count known to the compiler, keep their memories in
        registers from step to step: the step's own feedback is then all that each waits on. */
    template <int FixedPairs>
    __attribute__ ((target ("avx2")))
    void _runFixed (SectionPair* pairs, __m256d* inputs, __m256d* older, float* left, float* right, int numSamples, int first, int last) noexcept
    {
        SectionPair local[FixedPairs];
        __m256d localInputs[FixedPairs], localOlder[FixedPairs];

        for (int j = 0; j < FixedPairs; ++j)
        {
            local[j] = pairs[j];
            localInputs[j] = inputs[j];
            localOlder[j] = older[j];
        }

        _run<false, FixedPairs> (local, FixedPairs, localInputs, localOlder, left, right, numSamples, first, last);

        for (int j = 0; j < FixedPairs; ++j)
        {
            pairs[j] = local[j];
            inputs[j] = localInputs[j];
            older[j] = localOlder[j];
        }
    }

    __attribute__ ((target ("avx2")))
    void _runFull (SectionPair* pairs, int numPairs, __m256d* inputs, __m256d* older, float* left, float* right, int numSamples, int first, int last) noexcept
    {
        switch (numPairs)
        {
            case 1:  _runFixed<1> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 2:  _runFixed<2> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 3:  _runFixed<3> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 4:  _runFixed<4> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 5:  _runFixed<5> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 6:  _runFixed<6> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 7:  _runFixed<7> (pairs, inputs, older, left, right, numSamples, first, last); break;
            case 8:  _runFixed<8> (pairs, inputs, older, left, right, numSamples, first, last); break;
            default: _run<false> (pairs, numPairs, inputs, older, left, right, numSamples, first, last); break;
        }
    }
}

bool QRVTiravo_StereoRun::canRun (const RestingStage* stages, size_t numStages) noexcept
{
    if (numStages < (size_t) minimumPaths || numStages > (size_t) maximumPaths || ! QRVSimdSupport::useAvx2AndFma())
        return false;

    for (size_t k = 0; k < numStages; ++k)
        if (stages[k].routing != QRVTiravo_DSPPath::stereoRouting)
            return false;

    return true;
}

__attribute__ ((target ("avx2")))
void QRVTiravo_StereoRun::runSeries (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const int numPairs = (int) (numStages + 1) / 2;
    const int lastPath = 2 * numPairs - 1;
    SectionPair pairs[maximumVectors];
    __m256d inputs[maximumVectors], older[maximumVectors];
    _load (stages, numStages, pairs, numPairs);

    for (int j = 0; j < numPairs; ++j)
        inputs[j] = older[j] = _mm256_setzero_pd();

    // The first input: stage 0 takes sample 0 at step 0.
    inputs[0] = _mm256_setr_pd ((double) left[0], (double) right[0], 0.0, 0.0);

    // Filling and draining, some paths idle: masked; in between every path works.
    const int total = numSamples + skew * lastPath;
    const int fullFrom = std::min (skew * lastPath, total);
    const int fullTo = std::max (fullFrom, numSamples);

    _run<true> (pairs, numPairs, inputs, older, left, right, numSamples, 0, fullFrom);
    _runFull (pairs, numPairs, inputs, older, left, right, numSamples, fullFrom, fullTo);
    _run<true> (pairs, numPairs, inputs, older, left, right, numSamples, fullTo, total);

    _store (stages, numStages, pairs, numPairs);
}
