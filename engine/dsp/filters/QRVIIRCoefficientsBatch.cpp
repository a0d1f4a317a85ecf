/*
 * Fills the coefficient sets of a list of jobs, computing peak and shelf sets four at a time in
 * AVX2 vectors and handing other jobs to setCoefficients one by one. A run first sorts the vector
 * jobs into one group per mode, since the four lanes share one recipe, then works through each
 * group and writes the results to the targets. Sets are therefore not written in list order, so
 * two jobs of one run should not share a target. Without AVX2 and FMA, each job takes the scalar
 * path in list order.
 */
#include "engine/dsp/filters/QRVIIRCoefficientsBatch.h"

// The recipes compiled for AVX2: this file's vector code uses no more.
#pragma GCC push_options
#pragma GCC target ("avx2")
#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"
#pragma GCC pop_options

#include "engine/dsp/QRVSimdSupport.h"
#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
    using namespace QRVIIRCoefficientsDefines;

    using Job = QRVIIRCoefficientsBatch::Job;

    /** Whether setCoefficients would make a peak or shelf set from this job (and not leave the
        set alone). */
    bool _isVectorJob (const Job& job) noexcept
    {
        const bool peakOrShelf = job.mode == QRVFilterMode::peak || job.mode == QRVFilterMode::lowShelf
                              || job.mode == QRVFilterMode::highShelf;
        // These are the conditions under which setCoefficients returns early. The vector path
        // writes each job's lane unconditionally, so such a job must go to setCoefficients to
        // leave its target unchanged. A NaN q or gain may pass, because it takes its fallback
        // later.
        return peakOrShelf && std::isfinite (job.sampleRate) && job.sampleRate > 0.0 && ! std::isnan (job.frequency);
    }

    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d _set (double a, double b, double c, double d) noexcept { return _mm256_setr_pd (a, b, c, d); }

    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d _c (double x) noexcept { return _mm256_set1_pd (x); }

    /** Four peak or shelf sets of one mode, lane by lane as setCoefficients makes them. */
    __attribute__ ((target ("avx2")))
    void _peakOrShelf (QRVFilterMode mode, const Job* const* jobs, int numLanes, double (&b0)[4], double (&b1)[4],
                       double (&b2)[4], double (&a1)[4], double (&a2)[4]) noexcept
    {
        // Lanes beyond numLanes repeat job 0, so no pointer past the group's end is read: two jobs
        // fill the lanes as 0, 1, 0, 0.
        const Job& j0 = *jobs[0];
        const Job& j1 = *jobs[numLanes > 1 ? 1 : 0];
        const Job& j2 = *jobs[numLanes > 2 ? 2 : 0];
        const Job& j3 = *jobs[numLanes > 3 ? 3 : 0];

        const __m256d rate = _set (j0.sampleRate, j1.sampleRate, j2.sampleRate, j3.sampleRate);
        const __m256d f = QRVIIRRecipeHelpers::clamp (_set (j0.frequency, j1.frequency, j2.frequency, j3.frequency), _c (lowestFrequency),
                                  _mm256_mul_pd (rate, _c (highestFrequencyRatio)));
        const __m256d Q = QRVIIRRecipeHelpers::sanitised (_set (j0.q, j1.q, j2.q, j3.q), defaultQ, lowestQ, highestQ);
        const __m256d g = QRVIIRRecipeHelpers::sanitised (_set (j0.gain, j1.gain, j2.gain, j3.gain), 1.0, lowestGain, highestGain);

        // The angle step 2 pi / rate is divided out before it meets f, as in setCoefficients;
        // another order could round differently and break the bit match.
        const auto sets = QRVIIRRecipeHelpers::make (mode, f, _mm256_div_pd (_c (2.0 * pi), rate), Q, g);
        _mm256_storeu_pd (b0, sets.b0);
        _mm256_storeu_pd (b1, sets.b1);
        _mm256_storeu_pd (b2, sets.b2);
        _mm256_storeu_pd (a1, sets.a1);
        _mm256_storeu_pd (a2, sets.a2);
    }
}

void QRVIIRCoefficientsBatch::run (const Job* jobs, int numJobs) noexcept
{
    if (! QRVSimdSupport::useAvx2AndFma())
    {
        for (int i = 0; i < numJobs; ++i)
            jobs[i].target->setCoefficients (jobs[i].mode, jobs[i].sampleRate, jobs[i].frequency, jobs[i].q, jobs[i].gain);
        return;
    }

    // Jobs grouped by mode: peak, low shelf, high shelf; the others made at once.
    constexpr QRVFilterMode vectorModes[3] { QRVFilterMode::peak, QRVFilterMode::lowShelf, QRVFilterMode::highShelf };
    const Job* groups[3][maximumVectorJobs];
    int groupSizes[3] { 0, 0, 0 };

    for (int i = 0; i < numJobs; ++i)
    {
        const auto& job = jobs[i];
        // Group 2 also catches the remaining modes, but _isVectorJob rejects those before the
        // group is used.
        const int group = job.mode == QRVFilterMode::peak ? 0 : (job.mode == QRVFilterMode::lowShelf ? 1 : 2);

        if (_isVectorJob (job) && groupSizes[group] < maximumVectorJobs)
            groups[group][groupSizes[group]++] = &job;
        else
            job.target->setCoefficients (job.mode, job.sampleRate, job.frequency, job.q, job.gain);
    }

    for (int group = 0; group < 3; ++group)
    {
        for (int first = 0; first < groupSizes[group]; first += 4)
        {
            // Six jobs give a run of four lanes, then one of two.
            const int numLanes = std::min (4, groupSizes[group] - first);
            double b0[4], b1[4], b2[4], a1[4], a2[4];
            _peakOrShelf (vectorModes[group], groups[group] + first, numLanes, b0, b1, b2, a1, a2);

            for (int lane = 0; lane < numLanes; ++lane)
                groups[group][first + lane]->target->_set (b0[lane], b1[lane], b2[lane], a1[lane], a2[lane], 2);
        }
    }
}
