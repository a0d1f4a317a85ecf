#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

#include "engine/dsp/QRVSimdSupport.h"

// The four-lane kernel, compiled for AVX2; the eight-lane one has a file of its own.
#pragma GCC push_options
#pragma GCC target ("avx2")
#include "engine/dsp/filters/QRVTiravo_GlideKernelHelpers.h"
#pragma GCC pop_options

//==============================================================================
bool QRVTiravo_GlideRun::canRun (const std::vector<Stage>& stages) noexcept
{
    if (stages.size() < (size_t) minimumPaths || stages.size() > (size_t) maximumPaths || ! QRVSimdSupport::useAvx2AndFma())
        return false;

    for (const auto& stage : stages)
    {
        auto& filter = *stage.filter;
        const int mode = filter.getMode();
        const bool peakOrShelf = mode == (int) QRVFilterMode::peak || mode == (int) QRVFilterMode::lowShelf
                              || mode == (int) QRVFilterMode::highShelf;

        if (stage.routing != QRVTiravo_DSPPath::stereoRouting || ! peakOrShelf || ! filter.isPrepared()
            || filter.getLeftCoefficients().getOrder() != 2 || filter.getRightCoefficients().getOrder() != 2
            || filter.getLeftSection().getLastOrder() != 2 || filter.getRightSection().getLastOrder() != 2)
            return false;
    }

    return true;
}

bool QRVTiravo_GlideRun::runSeries (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept
{
    // Up to four paths fill one AVX2 vector; in an AVX-512 one they would leave half of it idle
    // and cost more.
    if (stages.size() > 4 && QRVSimdSupport::useAvx512())
        return _runSeriesAvx512 (stages, left, right, numSamples);

    return _runSeriesAvx2 (stages, left, right, numSamples);
}

__attribute__ ((target ("avx2")))
bool QRVTiravo_GlideRun::_runSeriesAvx2 (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept
{
    using namespace QRVTiravo_GlideKernelHelpers;
    return Kernel<Avx2Lanes>::runSeries (stages, left, right, numSamples);
}
