/*
 * Forwards the AVX2 kernel entry points to the shared templates, instantiated as Wide with
 * Avx2Lanes; no arithmetic and no state live here. Followers, envelopes, gains and samples pass
 * straight through by reference or pointer. The two clip entries also turn run-time flags into
 * template arguments. A caller must already know that the processor has AVX2 and FMA, since
 * nothing here tests for them.
 */
#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

// The AVX2 versions: everything they inline is compiled for AVX2 and FMA, with fused
// multiply-adds only where a kernel asks for one (the clipper's samples are the scalar ones bit
// for bit).
#pragma GCC push_options
#pragma GCC target ("avx2,fma")
#pragma GCC optimize ("fp-contract=off")
#include "engine/dsp/dynamics/QRVDynamicsKernelHelpers.h"

namespace
{
    using Wide = QRVDynamicsKernelHelpers::Kernels<QRVDynamicsKernelHelpers::Avx2Lanes>;
}

float QRVDynamicsKernels::_followPairAvx2 (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                           float scale, int segmentLength, float* firstEnvelopes, float* secondEnvelopes) noexcept
{
    return Wide::followPair (first, second, firstSamples, secondSamples, scale, segmentLength, firstEnvelopes, secondEnvelopes);
}

int QRVDynamicsKernels::_followPairBelowAvx2 (Follower& first, Follower& second, const float* firstSamples,
                                               const float* secondSamples, float scale, float bound, int numChunks,
                                               const ClipAfter* clipAfter) noexcept
{
    return Wide::followPairBelow (first, second, firstSamples, secondSamples, scale, bound, numChunks, clipAfter);
}

// Row j of the segmented layout holds value j of the eight segments side by side: with
// segmentLength 8, segmented[10] is row 1, segment 2, and belongs at timeOrder[17].
void QRVDynamicsKernels::_toTimeOrderAvx2 (const float* segmented, int segmentLength, float* timeOrder) noexcept
{
    Wide::scatter (segmented, segmentLength, timeOrder);
}

// values holds envelopes on entry and gains on return; curve must keep the order in which
// _gainsForEnvelopes fills it.
void QRVDynamicsKernels::_compressorGainsAvx2 (float* values, int count, const float (&curve)[6], bool limits, float silenceDecibels) noexcept
{
    Wide::compressorGains (values, count, curve, limits, silenceDecibels);
}

void QRVDynamicsKernels::_clipAvx2 (float* left, float* right, int numSamples, float scale, const float* leftGains,
                                    const float* rightGains, float outputScale, bool drive) noexcept
{
    if (drive)
        Wide::clip<true, false> (left, right, numSamples, scale, leftGains, rightGains, outputScale);
    else
        Wide::clip<false, false> (left, right, numSamples, scale, leftGains, rightGains, outputScale);
}

void QRVDynamicsKernels::_clipFiniteAvx2 (float* left, float* right, int numSamples, float scale, float outputScale, bool drive,
                                          bool within) noexcept
{
    // clipInside gets drive twice, as template argument and inside the braces, so change both
    // together. The other branch passes null for both gain arrays.
    if (within)
        drive ? Wide::clipInside<true> (left, right, numSamples, { scale, outputScale, true })
              : Wide::clipInside<false> (left, right, numSamples, { scale, outputScale, false });
    else
        drive ? Wide::clip<true, true> (left, right, numSamples, scale, nullptr, nullptr, outputScale)
              : Wide::clip<false, true> (left, right, numSamples, scale, nullptr, nullptr, outputScale);
}

#pragma GCC pop_options
