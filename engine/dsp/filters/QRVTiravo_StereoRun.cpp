/*
 * Packs the coefficients and memories of resting stereo filters into vector lanes, runs blocks of
 * samples through them with the kernel of the chosen width, and unpacks the memories again. The
 * calls build on each other: canRun and chooseWidth settle whether and how wide, load fills the
 * Pipeline, run advances its memories block by block, and storeStates hands them back to the
 * stages. Load and storeStates share one index formula, so both must see the same width and stage
 * count.
 */
#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

#include "engine/dsp/QRVSimdSupport.h"

// The two-path kernel, compiled for AVX2 and FMA, with no fused multiply-add but those the
// sections ask for; the one-path (SSE2) and four-path (AVX-512) ones have files of their own.
#pragma GCC push_options
#pragma GCC target ("avx2,fma")
#pragma GCC optimize ("fp-contract=off")
#include "engine/dsp/filters/QRVTiravo_StereoKernelHelpers.h"
#pragma GCC pop_options

namespace
{
    constexpr int rowsPerVector = 7;

    /** Where lane (path, channel) of row r lies in the packed rows of a width: paths k and
        k + V share vector k mod V (V vectors). */
    size_t _indexOf (int width, int numVectors, int path, int channel, int row) noexcept
    {
        const int lanes = 2 * width;
        const int vector = path % numVectors;
        const int slot = path / numVectors;
        // At width 2 with 2 vectors, path 3, right channel, row 5 lies in vector 1, slot 1: (1 * 7
        // + 5) * 4 + 2 * 1 + 1 = 51.
        return (size_t) ((vector * rowsPerVector + row) * lanes + 2 * slot + channel);
    }

    int _numVectors (int width, int numStages) noexcept
    {
        // Rounds up, so 3 stages at width 2 take 2 vectors and leave one path of padding. The
        // width must not be none (0), as it is the divisor.
        return (numStages + width - 1) / width;
    }
}

bool QRVTiravo_StereoRun::canRun (const std::vector<QRVTiravo_PathSet::Stage>& stages) noexcept
{
    if (stages.size() < (size_t) minimumPaths || stages.size() > (size_t) maximumPaths)
        return false;

    for (const auto& stage : stages)
        if (stage.routing != QRVTiravo_DSPPath::stereoRouting)
            return false;

    return true;
}

QRVTiravo_StereoRun::Width QRVTiravo_StereoRun::chooseWidth (size_t numStages) noexcept
{
    // Up to four paths would fill at most one AVX-512 vector, so they go on to the narrower widths
    // even where AVX-512 is allowed.
    if (numStages > 4 && QRVSimdSupport::useAvx512())
        return Width::avx512;

    return QRVSimdSupport::useAvx2AndFma() ? Width::avx2 : Width::sse2;
}

bool QRVTiravo_StereoRun::takesSideBySide (size_t numStages, Width width) noexcept
{
    // The limit is 4 paths at SSE2, 8 at AVX2 and 16 at AVX-512.
    return numStages <= (size_t) (4 * (int) width);
}

void QRVTiravo_StereoRun::load (Pipeline& pipeline, const RestingStage* stages, size_t numStages, Width width, bool parallel) noexcept
{
    const int w = (int) width;
    const int count = (int) numStages;
    const int numVectors = _numVectors (w, count);

    // Paths beyond the last pass their input on in series (b0 = 1, the rest 0), and add nothing to
    // the sum side by side (all 0).
    const double padB0 = parallel ? 0.0 : 1.0;

    // Goes over the padding paths too, so that no lane keeps values from an earlier load. The
    // count must lie within maximumPaths, which canRun checks; 64 paths at any width fill values
    // exactly.
    for (int path = 0; path < w * numVectors; ++path)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const RestingStage* stage = path < count ? &stages[path] : nullptr;
            const double row[rowsPerVector] {
                stage != nullptr ? stage->b0[channel] : padB0, stage != nullptr ? stage->b1[channel] : 0.0,
                stage != nullptr ? stage->b2[channel] : 0.0, stage != nullptr ? stage->a1[channel] : 0.0,
                stage != nullptr ? stage->a2[channel] : 0.0, stage != nullptr ? stage->s1[channel] : 0.0,
                stage != nullptr ? stage->s2[channel] : 0.0 };

            for (int r = 0; r < rowsPerVector; ++r)
                pipeline.values[_indexOf (w, numVectors, path, channel, r)] = row[r];
        }
    }

    // Later calls work out the lane layout from these fields, so they must match the packing
    // above.
    pipeline.width = width;
    pipeline.numStages = count;
    pipeline.parallel = parallel;
}

void QRVTiravo_StereoRun::storeStates (const Pipeline& pipeline, RestingStage* stages) noexcept
{
    const int w = (int) pipeline.width;
    const int numVectors = _numVectors (w, pipeline.numStages);

    // Stops at the real stages: padding lanes have no stage to return to.
    for (int path = 0; path < pipeline.numStages; ++path)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            // Rows 5 and 6 hold s1 and s2; the coefficients are not written back.
            stages[path].s1[channel] = pipeline.values[_indexOf (w, numVectors, path, channel, 5)];
            stages[path].s2[channel] = pipeline.values[_indexOf (w, numVectors, path, channel, 6)];
        }
    }
}

bool QRVTiravo_StereoRun::run (Pipeline& pipeline, const float* inLeft, const float* inRight, float* outLeft,
                               float* outRight, int numSamples) noexcept
{
    double* values = pipeline.values;
    const int count = pipeline.numStages;
    const bool parallel = pipeline.parallel;

    switch (pipeline.width)
    {
        case Width::avx512: return _runAvx512 (values, count, parallel, inLeft, inRight, outLeft, outRight, numSamples);
        case Width::avx2:   return _runAvx2 (values, count, parallel, inLeft, inRight, outLeft, outRight, numSamples);
        case Width::sse2:   return _runSse2 (values, count, parallel, inLeft, inRight, outLeft, outRight, numSamples);
        // A pipeline that was never loaded returns false with the output untouched.
        case Width::none:   break;
    }

    return false;
}

__attribute__ ((target ("avx2,fma")))
bool QRVTiravo_StereoRun::_runAvx2 (double* values, int numStages, bool parallel, const float* inLeft, const float* inRight,
                                    float* outLeft, float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_StereoKernelHelpers;
    return Kernel<Avx2Sections>::run (values, numStages, parallel, inLeft, inRight, outLeft, outRight, numSamples);
}
