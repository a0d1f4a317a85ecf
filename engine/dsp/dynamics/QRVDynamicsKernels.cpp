/*
 * Picks, on each call, which build of a dynamics kernel runs, and hands the arguments on
 * unchanged. The widest version the processor supports is asked for first, and the SSE2 templates
 * behind Baseline take what is left. No state is kept here: envelopes live in the caller's
 * Follower objects, and sample buffers are the caller's too. Envelopes leave followPair in the
 * segmented layout, so they have to pass through toTimeOrder with the same segmentLength before
 * being matched to samples in time.
 */
#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

#include "engine/dsp/QRVSimdSupport.h"

// The SSE2 versions; the AVX2 ones have a file of their own.
#include "engine/dsp/dynamics/QRVDynamicsKernelHelpers.h"

namespace
{
    using Baseline = QRVDynamicsKernelHelpers::Kernels<QRVDynamicsKernelHelpers::Sse2Lanes>;
}

float QRVDynamicsKernels::followPair (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                      float scale, int segmentLength, float* firstEnvelopes, float* secondEnvelopes) noexcept
{
    if (QRVSimdSupport::useAvx2AndFma())
        return _followPairAvx2 (first, second, firstSamples, secondSamples, scale, segmentLength, firstEnvelopes, secondEnvelopes);

    return Baseline::followPair (first, second, firstSamples, secondSamples, scale, segmentLength, firstEnvelopes, secondEnvelopes);
}

// The result tells the caller where to resume: if 3 of 5 chunks are taken, the followers stand
// after 3 * 64 = 192 samples of each signal. With clipAfter set, those 192 are already clipped and
// must not be clipped again.
int QRVDynamicsKernels::followPairBelow (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                          float scale, float bound, int numChunks, const ClipAfter* clipAfter) noexcept
{
    // Asked before AVX2, since processors with AVX-512 have AVX2 too and would otherwise never get
    // here.
    if (QRVSimdSupport::useAvx512())
        return _followPairBelowAvx512 (first, second, firstSamples, secondSamples, scale, bound, numChunks, clipAfter);

    if (QRVSimdSupport::useAvx2AndFma())
        return _followPairBelowAvx2 (first, second, firstSamples, secondSamples, scale, bound, numChunks, clipAfter);

    return Baseline::followPairBelow (first, second, firstSamples, secondSamples, scale, bound, numChunks, clipAfter);
}

// With segmentLength 4, the value at index 10 = 8 * 1 + 2 is step 1 of segment 2 and lands at time
// 4 * 2 + 1 = 9.
void QRVDynamicsKernels::toTimeOrder (const float* segmented, int segmentLength, float* timeOrder) noexcept
{
    if (QRVSimdSupport::useAvx2AndFma())
        _toTimeOrderAvx2 (segmented, segmentLength, timeOrder);
    else
        Baseline::scatter (segmented, segmentLength, timeOrder);
}

// A chunk of 8 * segmentLength envelopes meets the multiple-of-8 rule for count at any segment
// length.
void QRVDynamicsKernels::compressorGains (float* values, int count, const float (&curve)[6], bool limits, float silenceDecibels) noexcept
{
    if (QRVSimdSupport::useAvx2AndFma())
        _compressorGainsAvx2 (values, count, curve, limits, silenceDecibels);
    else
        Baseline::compressorGains (values, count, curve, limits, silenceDecibels);
}

void QRVDynamicsKernels::clip (float* left, float* right, int numSamples, float scale, const float* leftGains,
                               const float* rightGains, float outputScale, bool drive) noexcept
{
    // Baseline takes drive as a template argument, so the run-time flag is turned into one of two
    // instantiations here. The second argument is false because these samples may be non-finite.
    if (QRVSimdSupport::useAvx2AndFma())
        _clipAvx2 (left, right, numSamples, scale, leftGains, rightGains, outputScale, drive);
    else if (drive)
        Baseline::clip<true, false> (left, right, numSamples, scale, leftGains, rightGains, outputScale);
    else
        Baseline::clip<false, false> (left, right, numSamples, scale, leftGains, rightGains, outputScale);
}

void QRVDynamicsKernels::clipFinite (float* left, float* right, int numSamples, float scale, float outputScale, bool drive,
                                     bool within) noexcept
{
    // The caller must have checked the range before passing within: at scale 0.5 a sample of 1.8
    // gives 0.9 and qualifies, 2.2 gives 1.1 and does not. In the clipInside calls, drive appears
    // both as template argument and in the braces, and the two must agree. The null gains stand
    // for gains of 1.
    if (QRVSimdSupport::useAvx2AndFma())
        _clipFiniteAvx2 (left, right, numSamples, scale, outputScale, drive, within);
    else if (within)
        drive ? Baseline::clipInside<true> (left, right, numSamples, { scale, outputScale, true })
              : Baseline::clipInside<false> (left, right, numSamples, { scale, outputScale, false });
    else
        drive ? Baseline::clip<true, true> (left, right, numSamples, scale, nullptr, nullptr, outputScale)
              : Baseline::clip<false, true> (left, right, numSamples, scale, nullptr, nullptr, outputScale);
}
