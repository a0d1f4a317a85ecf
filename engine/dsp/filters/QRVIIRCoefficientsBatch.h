#pragma once

#include "engine/dsp/filters/QRVIIRCoefficients.h"

/** Makes many coefficient sets at once: the peaks and shelves four at a time in AVX vectors (the
    paths that glide and both channels of each alike), every other set one by one.

    Each lane does the recipe of QRVIIRCoefficients::setCoefficients operation for operation
    (QRVIIRRecipeHelpers: the same rational approximations, division and square roots, no fused
    multiply-add), so the sets are bit for bit those of the one-by-one recipe. Without AVX2
    (QRVSimdSupport) every set is made one by one.

    Audio thread; allocates nothing. */
class QRVIIRCoefficientsBatch
{
public:
    /** One set to make: as the arguments of QRVIIRCoefficients::setCoefficients. */
    struct Job
    {
        QRVIIRCoefficients* target;
        QRVFilterMode mode;
        double sampleRate, frequency, q, gain;
    };

    /** The most jobs one call takes in vectors; the rest are made one by one. */
    static constexpr int maximumVectorJobs = 256;

    /** Makes the set of every job. */
    static void run (const Job* jobs, int numJobs) noexcept;
};
