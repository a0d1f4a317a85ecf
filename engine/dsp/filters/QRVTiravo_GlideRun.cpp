#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

#include "engine/dsp/QRVSimdSupport.h"
#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"

// The four-lane kernel, compiled for AVX2 and FMA (the sections' fused multiply-adds), without
// fusing anything else, so that the exact sets the filters keep are the scalar recipe's bit for
// bit; the eight-lane one has a file of its own.
// Both are compiled without splitting or vectorising loops, which made the runs a third larger
// and no faster (with Morph automated, the instance's time changed by no more than the
// benchmark's noise at either width). A gliding block runs through most of that code once, among
// the rest of the instance's work: the smaller it is, the less of the caches it takes from that
// work and from the host's.
#pragma GCC push_options
#pragma GCC target ("avx2,fma")
#pragma GCC optimize ("no-split-loops,no-tree-loop-vectorize,fp-contract=off")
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

bool QRVTiravo_GlideRun::runSeries (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, int numSamples) noexcept
{
    // Up to four paths fill two AVX2 vectors of sections; in an AVX-512 one they would leave
    // half of it idle and cost more.
    if (stages.size() > 4 && QRVSimdSupport::useAvx512())
        return _runSeriesAvx512 (stages, inLeft, inRight, outLeft, outRight, numSamples);

    return _runSeriesAvx2 (stages, inLeft, inRight, outLeft, outRight, numSamples);
}

bool QRVTiravo_GlideRun::runParallel (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                      float* outRight, int numSamples) noexcept
{
    // More paths than an AVX-512 pass takes run in passes that each read the input: in place,
    // they run at the AVX width, all in one pass.
    const size_t avx512Paths = (size_t) QRVTiravo_GlideKernelHelpers::Avx512Lanes::passPaths;
    const bool apart = inLeft != outLeft && inRight != outRight;

    if (stages.size() > 4 && (stages.size() <= avx512Paths || apart) && QRVSimdSupport::useAvx512())
        return _runParallelAvx512 (stages, inLeft, inRight, outLeft, outRight, numSamples);

    return _runParallelAvx2 (stages, inLeft, inRight, outLeft, outRight, numSamples);
}

__attribute__ ((target ("avx2,fma")))
bool QRVTiravo_GlideRun::_runSeriesAvx2 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                         float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_GlideKernelHelpers;
    return Kernel<Avx2SeriesLanes>::runSeries (stages, { inLeft, inRight, outLeft, outRight }, numSamples);
}

__attribute__ ((target ("avx2,fma")))
bool QRVTiravo_GlideRun::_runParallelAvx2 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                           float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_GlideKernelHelpers;
    return Kernel<Avx2Lanes>::runParallel (stages, { inLeft, inRight, outLeft, outRight }, numSamples);
}
