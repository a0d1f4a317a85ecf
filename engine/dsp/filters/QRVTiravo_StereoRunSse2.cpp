#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

// The one-path kernel, on the SSE2 baseline every x86-64 processor has.
#include "engine/dsp/filters/QRVTiravo_StereoKernelHelpers.h"

bool QRVTiravo_StereoRun::_runSse2 (double* values, int numStages, bool parallel, const float* inLeft, const float* inRight,
                                    float* outLeft, float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_StereoKernelHelpers;
    return Kernel<Sse2Sections>::run (values, numStages, parallel, inLeft, inRight, outLeft, outRight, numSamples);
}
