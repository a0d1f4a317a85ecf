#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

// The eight-lane kernel: everything it inlines is compiled for AVX-512, and without fused
// multiply-adds (which AVX-512 would allow the compiler to form), so that every lane does the
// arithmetic of the four-lane kernel, and the exact sets the filters keep are the scalar
// recipe's bit for bit. No loops split or vectorised by the compiler, which makes the code larger
// and no faster (see QRVTiravo_GlideRun.cpp).
#pragma GCC push_options
#pragma GCC target ("avx2,avx512f,avx512dq,avx512vl")
#pragma GCC optimize ("no-split-loops,no-tree-loop-vectorize,fp-contract=off")
// GCC 12 takes the undefined vectors that some AVX-512 intrinsics start from for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include "engine/dsp/filters/QRVTiravo_GlideKernelHelpers.h"

bool QRVTiravo_GlideRun::_runSeriesAvx512 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                           float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_GlideKernelHelpers;
    return Kernel<Avx512Lanes>::runSeries (stages, { inLeft, inRight, outLeft, outRight }, numSamples);
}

bool QRVTiravo_GlideRun::_runParallelAvx512 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                             float* outRight, int numSamples) noexcept
{
    using namespace QRVTiravo_GlideKernelHelpers;
    return Kernel<Avx512Lanes>::runParallel (stages, { inLeft, inRight, outLeft, outRight }, numSamples);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options
