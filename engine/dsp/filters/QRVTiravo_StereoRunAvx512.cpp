#include "engine/dsp/filters/QRVTiravo_StereoRun.h"

// The four-path kernel: everything it inlines is compiled for AVX-512, with no fused multiply-add
// but those the sections ask for, so that its lanes give the samples of the two-path kernel.
#pragma GCC push_options
#pragma GCC target ("avx2,fma,avx512f,avx512dq,avx512vl")
#pragma GCC optimize ("fp-contract=off")
// GCC 12 takes the undefined vectors that some AVX-512 intrinsics start from for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include "engine/dsp/filters/QRVTiravo_StereoKernelHelpers.h"

bool QRVTiravo_StereoRun::_runAvx512 (double* values, int numStages, bool parallel, const float* inLeft, const float* inRight,
                                      float* outLeft, float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_StereoKernelHelpers;
    return Kernel<Avx512Sections>::run (values, numStages, parallel, inLeft, inRight, outLeft, outRight, numSamples);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options
