#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

#include "engine/dsp/QRVSimdSupport.h"

// The two-path kernel, compiled for AVX2; the four-path one has a file of its own.
#pragma GCC push_options
#pragma GCC target ("avx2")
#include "engine/dsp/filters/QRVTiravo_StereoKernelHelpers.h"
#pragma GCC pop_options

bool QRVTiravo_StereoRun::canRun (const QRVTiravo_PathSet::RestingStage* stages, size_t numStages) noexcept
{
    if (numStages < (size_t) minimumPaths || numStages > (size_t) maximumPaths || ! QRVSimdSupport::useAvx2AndFma())
        return false;

    for (size_t k = 0; k < numStages; ++k)
        if (stages[k].routing != QRVTiravo_DSPPath::stereoRouting)
            return false;

    return true;
}

void QRVTiravo_StereoRun::runSeries (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept
{
    if (numStages > 4 && QRVSimdSupport::useAvx512())
        _runSeriesAvx512 (stages, numStages, left, right, numSamples);
    else
        _runSeriesAvx2 (stages, numStages, left, right, numSamples);
}

__attribute__ ((target ("avx2")))
void QRVTiravo_StereoRun::_runSeriesAvx2 (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept
{
    using namespace QRVTiravo_StereoKernelHelpers;
    Kernel<Avx2Sections>::runSeries (stages, numStages, left, right, numSamples);
}
