#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

#include "engine/dsp/QRVSimdSupport.h"
#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"

#include <algorithm>
#include <cmath>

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
namespace
{
    /** w / sin w for w in 0 < w < pi. Below 0.5 by its series (every term positive; what the
        terms left out add is below 3e-8 of it); above, over the sine's series at w or at pi - w,
        whichever lies below pi / 2 (what its terms left out add is below 6e-8 of it there), which
        spares the library's sine: every filter of a gliding run takes one on every block. */
    double _angleOverSine (double w) noexcept
    {
        if (w >= 0.5)
        {
            const double v = w <= 0.5 * QRVIIRCoefficientsDefines::pi ? w : QRVIIRCoefficientsDefines::pi - w;
            const double v2 = v * v;
            const double sine = v * (1.0 + v2 * (-1.0 / 6.0 + v2 * (1.0 / 120.0 + v2 * (-1.0 / 5040.0 + v2 * (1.0 / 362880.0
                                                                                                            + v2 * (-1.0 / 39916800.0))))));
            return w / sine;
        }

        const double w2 = w * w;
        return 1.0 + w2 * (1.0 / 6.0 + w2 * (7.0 / 360.0 + w2 * (31.0 / 15120.0 + w2 * (127.0 / 604800.0))));
    }

    int _intervalForSpeed (double speed, double limit) noexcept
    {
        if (! (speed >= 0.0) || ! std::isfinite (speed))
            return 1;

        if (speed * QRVTiravo_GlideRun::longestInterval <= limit)
            return QRVTiravo_GlideRun::longestInterval;

        return std::max (1, (int) (limit / speed));
    }
}

QRVTiravo_GlideRun::Intervals QRVTiravo_GlideRun::controlIntervals (const Glide& glide) noexcept
{
    return intervalsForSpeed (glideSpeed (glide));
}

double QRVTiravo_GlideRun::glideSpeed (const Glide& glide) noexcept
{
    // Within a glide (a segment also ends where a glide stops, so no ramp runs across that
    // corner) a ramp strays from the exact sets by about the square of how far the filter's poles
    // and zeros move within it, weighed by how sharp they are. They move with the frequency; a
    // shelf's gain moves them apart (each by a quarter of the gain's relative rate), and a peak's
    // gain and its Q widen or narrow them (the gain by half its rate). A move along the frequency
    // axis counts 2 Q times, a change of width the root of Q times; towards half the rate the
    // sets move faster than the frequency, by w / sin w (w the angle of the frequency; the
    // recipe's tangent of w / 2 grows that much faster than w). Beyond 6 dB of lift or cut the
    // stray grows with the depth: in proportion to sqrt (gain) or its inverse.
    // The weights come from the longest interval that keeps each glide within 0.04 dB, searched
    // for thousands of random glides of every mode, at 44.1 to 192 kHz, 10 Hz to 22 kHz, Q 0.05
    // to 60 and gains to +-72 dB, and checked on as many others. QRVTiravoGlideRampTest holds them
    // to 0.05 dB.
    // Across a stop the ramp strays in proportion to how far the filter moves within it, not its
    // square: within 0.04 dB with a fifteenth of the limit (intervalsForSpeed).
    const double angle = std::min (std::max (glide.highestAngle, 1.0e-3), 3.14);
    const double q = std::max (glide.q, 1.0);
    const double rootRate = glide.frequencyRate + (glide.shelf ? 0.25 * glide.gainRate : 0.0);
    const double widthRate = glide.qRate + (glide.shelf ? 0.0 : 0.5 * glide.gainRate);
    const double moving = 2.0 * q * _angleOverSine (angle) * rootRate + std::sqrt (q) * widthRate + glide.gainRate;

    constexpr double sixDecibels = 1.4125375446227544;   // sqrt (gain) of 6 dB
    const double depth = std::max (1.0, glide.depth / sixDecibels);

    // The search needed at most 0.76 for peaks and 0.83 for shelves (0.73 and 0.82 on the glides
    // it was checked on).
    const double weight = glide.shelf ? 0.9 : 0.8;
    return weight * depth * moving;
}

QRVTiravo_GlideRun::Intervals QRVTiravo_GlideRun::intervalsForSpeed (double speed) noexcept
{
    return { _intervalForSpeed (speed, 0.2), _intervalForSpeed (speed, 0.2 / 15.0) };
}

int QRVTiravo_GlideRun::controlInterval (const Glide& glide, bool acrossAStop) noexcept
{
    const auto intervals = controlIntervals (glide);
    return acrossAStop ? intervals.acrossAStop : intervals.withinAGlide;
}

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
    return Kernel<Avx2Lanes>::runSeries (stages, { inLeft, inRight, outLeft, outRight }, numSamples);
}

__attribute__ ((target ("avx2,fma")))
bool QRVTiravo_GlideRun::_runParallelAvx2 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                           float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_GlideKernelHelpers;
    return Kernel<Avx2Lanes>::runParallel (stages, { inLeft, inRight, outLeft, outRight }, numSamples);
}
