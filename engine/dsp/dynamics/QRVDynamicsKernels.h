#pragma once

/** The vector kernels of the dynamics blocks, each in an SSE2 version (the baseline of every
    x86-64 processor) and an AVX2 and FMA version chosen at run time (QRVSimdSupport);
    followPairBelow has an AVX-512 version as well, which gives the AVX2 version's results bit
    for bit.

    The followers work on chunks in the segmented layout: a chunk of 8 L samples (L from 1 to 8)
    is cut into 8 segments of L samples, and value j of segment i (sample L i + j in time) sits at
    index 8 j + i, so that one vector holds one step of all eight segments. A one-pole follower
    is an affine map per step; the steps of each segment are composed into one map, the eight
    maps chained from the start envelope give every segment's start, and the segments are then
    stepped side by side. A step's coefficient depends on whether its input lies above the
    envelope before it: the composition chooses by a guess, the stepping by the envelope it has,
    and the run counts only when the two agree on every step (else it is tried again with the
    stepped envelopes as the guess, twice at most, and then the chunk steps one by one).
    The composed maps round differently from the steps one by one, by a few parts in 10^7 of the
    envelope per chunk, and such differences fade with the coefficients as the envelope's own
    do. Envelopes near the range that the follower pulls towards zero (below 3.2e-5) step one by
    one, as QRVPeakFollower::processSampleAbs takes them.

    Audio thread; every function allocates nothing and locks nothing. */
class QRVDynamicsKernels
{
public:
    /** Segments of a chunk; a chunk holds at most segments * maximumSegmentLength samples. */
    static constexpr int segments = 8;
    static constexpr int maximumSegmentLength = 8;
    static constexpr int maximumChunk = segments * maximumSegmentLength;
    /** followPairBelow's chunks. Segments of 16 would spread its fixed cost per chunk (the
        chain and the checks) further, but host blocks of 64 samples would then never run below
        the knee. */
    static constexpr int belowSegmentLength = 8;
    static constexpr int belowChunk = segments * belowSegmentLength;

    /** A one-pole follower's envelope and its two coefficients (QRVPeakFollower modes 0 and 1). */
    struct Follower
    {
        float envelope, rise, fall;
    };

    /** Both followers over a chunk of 8 segmentLength samples of each channel, taken in time
        order from the two signals, each sample times scale (a non-finite product counts as 0):
        the envelope after each step written to the envelope arrays in the segmented layout, the
        followers' envelopes advanced. Returns the highest envelope of either. */
    static float followPair (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                             float scale, int segmentLength, float* firstEnvelopes, float* secondEnvelopes) noexcept;

    /** Where followPairBelow clips each chunk it takes, in place, once its steps are taken:
        as clipFinite with within true, so only for samples that times scale lie within +-1.
        The clipper's divisions then overlap the followers' steps. */
    struct ClipAfter
    {
        float* first;
        float* second;
        float outputScale;
        bool drive;
    };

    /** Both followers over numChunks whole chunks (belowChunk samples of each signal each, in
        time order, each sample times scale) for as long as neither envelope can reach bound
        over a chunk: those chunks' steps taken and their number returned. A chunk stops the
        run (unstepped) at an envelope or the scaled magnitude of a sample
        at or above bound, a sample that is not finite, an envelope that could come near the
        flushing range, or a coefficient chosen wrongly by more than rounding). The steps run as in
        followPair on segments of belowSegmentLength, without writing each envelope
        and without choosing coefficients on the stepping's chain, and the run is checked by
        where each segment's steps end against the chained start of the next: they agree
        within 1e-6 of the envelope, or the run does not count. */
    static int followPairBelow (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                float scale, float bound, int numChunks, const ClipAfter* clipAfter = nullptr) noexcept;

    /** Values in the segmented layout written back in time order. */
    static void toTimeOrder (const float* segmented, int segmentLength, float* timeOrder) noexcept;

    /** Gains of the compressor (limits false) or limiter curve for count envelopes (a multiple of
        8), in place: levels of 20 log10 envelope (at least silenceDecibels; envelopes of 0 give
        it), the curve of QRVDynamicsLegacy::calcCurve with curve = threshold, ratio, knee width,
        knee low, knee high, knee factor, and 10^((curve - level) / 20) (QRVDecibelMath). */
    static void compressorGains (float* values, int count, const float (&curve)[6], bool limits, float silenceDecibels) noexcept;

    /** The limiter's clipper over both channels, in place: each sample times scale and its gain
        (gains may be null for gains of 1), through the drive when asked
        (QRVSoftClipLimiter::drive), the clipper (QRVSoftClipLimiter::softClip) and times
        outputScale, bit for bit as those functions give it at either width. */
    static void clip (float* left, float* right, int numSamples, float scale, const float* leftGains,
                      const float* rightGains, float outputScale, bool drive) noexcept;

    /** clip for samples known to be finite (and finite times scale), without gains. Where
        every sample times scale also lies within +-1 (within), the clipper's curve can reach
        neither of its limits (drive takes 1 to 1.52, the curve takes 1.6 to 0.95): the curve
        then runs without them, with the trims folded into its constants, in fewer operations
        and within a few units in the last place of softClip's samples rather than bit for bit
        (QRVDynamicsKernelHelpers::InsideClip). */
    static void clipFinite (float* left, float* right, int numSamples, float scale, float outputScale, bool drive,
                            bool within) noexcept;

private:
    static float _followPairAvx2 (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                  float scale, int segmentLength, float* firstEnvelopes, float* secondEnvelopes) noexcept;
    static int _followPairBelowAvx2 (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                     float scale, float bound, int numChunks, const ClipAfter* clipAfter) noexcept;
    static int _followPairBelowAvx512 (Follower& first, Follower& second, const float* firstSamples, const float* secondSamples,
                                       float scale, float bound, int numChunks, const ClipAfter* clipAfter) noexcept;
    static void _toTimeOrderAvx2 (const float* segmented, int segmentLength, float* timeOrder) noexcept;
    static void _compressorGainsAvx2 (float* values, int count, const float (&curve)[6], bool limits, float silenceDecibels) noexcept;
    static void _clipAvx2 (float* left, float* right, int numSamples, float scale, const float* leftGains,
                           const float* rightGains, float outputScale, bool drive) noexcept;
    static void _clipFiniteAvx2 (float* left, float* right, int numSamples, float scale, float outputScale, bool drive,
                                 bool within) noexcept;
};
