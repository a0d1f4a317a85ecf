#pragma once

#include "engine/dsp/QRVAlignedAllocator.h"

#include <vector>

/** One stereo factor-2 stage of the oversampler: a half-band interpolator up and a half-band
    decimator down, both linear in phase, each with its own side taps.

    Polyphase: of the interpolator's outputs every second one is the input delayed (the centre
    tap), the others take the M side taps; the decimator computes only the outputs it keeps, from
    the even input samples through the side taps and the odd ones through the centre. The
    symmetric taps are folded (one multiply for the two samples that share a tap), and the left
    and right channels run side by side in one vector: two frames at a time (SSE2), four with FMA
    (AVX2) or eight (AVX-512), chosen at preparation. For the tap counts the oversampler designs,
    the AVX-512 kernel filters four runs of eight frames at once, loading each frame vector once
    for all of them. The AVX2 and AVX-512 kernels filter a block's last frames as a whole run too
    (over history frames beyond the newest, which no kept lane reads) and keep
    only those frames; the SSE2 kernel leaves its odd last frame to a scalar one. The AVX-512
    kernels do in each lane what the AVX2 one does, so both give the same samples, and these do
    not depend on where a block starts or ends.

    The histories are lines of interleaved frames, each frame written once; when a sub-block
    would pass a line's end, the few frames the filters still read move to its front first. A
    block runs in sub-blocks of at most the prepared frames and subBlockFrames: each is first
    written into the lines whole and only then filtered, so that the vector loads never wait on
    the stores of the frames just written, and the lines (sized to a sub-block, not to the host's
    block) stay in the first-level cache however large the block. The samples do not depend on
    where a sub-block starts or ends. The lines hold one whole blocked run beyond a sub-block's
    last frame.

    Numbers: the histories hold half of every sample (exact in float), so a folded pair never
    exceeds FLT_MAX and no partial sum of finite inputs overflows (the absolute taps of either
    phase sum to less than 1); the half-size result is limited to +-FLT_MAX / 2 before it is
    doubled. Finite input therefore always gives finite output, up to |x| = FLT_MAX.

    Threads: prepare and setKernel on the message thread (they allocate or switch kernels); the
    rest on the audio thread, where nothing allocates or locks. */
class QRVHalfBandStage
{
public:
    /** The most frames (low-rate frames) written into the histories at once: a multiple of the
        widest run (32 frames), and room for the effect node's pieces (up to 320 frames) whole. */
    static constexpr int subBlockFrames = 320;

    /** The vector kernels a stage runs. */
    enum class Kernels
    {
        sse2,
        avx2,
        avx512
    };

    /** Takes the side taps (s_1 .. s_M of QRVHalfBandDesign), sizes the histories for sub-blocks
        of up to maximumFrames (at most subBlockFrames) low-rate frames and clears them. Allocates. */
    void prepare (const std::vector<double>& upSideTaps, const std::vector<double>& downSideTaps, int maximumFrames, Kernels kernels);

    /** Clears the histories. */
    void reset() noexcept;

    /** numFrames low-rate frames in, 2 x numFrames high-rate frames out. Input and output must
        not overlap. */
    void up (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    /** 2 x numFrames high-rate frames in, numFrames low-rate frames out. Input and output must
        not overlap. */
    void down (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    /** Whether roundTrip runs: with the AVX-512 kernels, for the tap counts the oversampler
        designs. */
    bool canRoundTrip() const noexcept;

    /** up and then down of numFrames frames with nothing done to the high-rate frames between:
        the same samples, bit for bit, with the interpolator writing straight into the
        decimator's histories. Input and output may be the same channels. Only where
        canRoundTrip. */
    void roundTrip (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    /** The delay of up and down together, in high-rate samples: (2 Mup - 1) + (2 Mdown - 1). */
    int getRoundTripLatency() const noexcept { return 2 * mUpTaps + 2 * mDownTaps - 2; }

    /** Whether the AVX2 kernels, or the AVX-512 ones that give the same samples, run. */
    bool isUsingAvx2() const noexcept { return mKernels != Kernels::sse2; }
    Kernels getKernels() const noexcept { return mKernels; }

    /** A stereo history of halved samples: frames of two floats (left, right), in one line.
        Each push writes its frames once after the newest, first moving the newest `history`
        frames to the front when the frames and the run read beyond them would pass the end. */
    struct Ring
    {
        /** Frames a kernel may read beyond the newest: one whole run of the blocked kernels. */
        static constexpr int readAhead = 32;

        std::vector<float, QRVAlignedAllocator<float, 32>> samples;
        int history = 0;
        int length = 0;
        int newest = 0;

        /** Room for historyFrames frames before pushes of up to blockFrames frames. */
        void prepare (int historyFrames, int blockFrames);
        void clear() noexcept;

        /** Stores half of numFrames frames of the channels; returns the position of the first.
            Sixteen frames at a time with the AVX-512 kernels, eight with AVX2, where they fit. */
        int pushBlock (const float* left, const float* right, int numFrames, Kernels kernels) noexcept;

        /** Stores half of 2 x numFrames samples of the channels, the even ones into one history
            and the odd ones into the other, which must have the same sizes and newest position;
            returns the position of the first frame in both. Eight frames at a time with the
            AVX-512 kernels, four with AVX2, where they fit. */
        static int pushSplit (Ring& even, Ring& odd, const float* left, const float* right, int numFrames, Kernels kernels) noexcept;

        /** Counts numFrames frames as pushed into both histories (kept in step, as pushSplit
            keeps them), with room made first; returns the position of the first, where the
            caller writes them before anything reads them. */
        static int takeFrames (Ring& even, Ring& odd, int numFrames) noexcept;

        /** The frame at a position, from which the frame written d frames earlier lies 2 d floats
            lower (d up to the history plus the position's place in the latest push). */
        const float* frameAt (int position) const noexcept { return samples.data() + 2 * position; }

        /** The position step frames later. */
        int next (int position, int step = 1) const noexcept { return position + step; }

        /** Where a push of numFrames frames starts, with the history moved first if needed. */
        int _makeRoom (int numFrames) noexcept;
    };

private:
    // up and down for at most subBlockFrames frames.
    void _upSubBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;
    void _downSubBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    // Each filters numFrames frames already in the histories, from position on, and returns the
    // position after the last.
    int _upOne (int position, float* outLeft, float* outRight) noexcept;
    int _downOne (int even, int odd, float* outLeft, float* outRight) noexcept;
    void _upSse2 (int position, float* outLeft, float* outRight, int numFrames) noexcept;
    void _downSse2 (int even, int odd, float* outLeft, float* outRight, int numFrames) noexcept;
    void _upAvx2 (int position, float* outLeft, float* outRight, int numFrames) noexcept;
    void _downAvx2 (int even, int odd, float* outLeft, float* outRight, int numFrames) noexcept;
    void _upAvx512 (int position, float* outLeft, float* outRight, int numFrames) noexcept;
    void _downAvx512 (int even, int odd, float* outLeft, float* outRight, int numFrames) noexcept;
    // The eight-frame kernels over several runs at once, for the tap counts the oversampler
    // designs (other counts run the kernels above alone); each returns the frames it did.
    template <int NumTaps, int Blocks>
    int _upAvx512Blocks (int& position, float* outLeft, float* outRight, int numFrames) noexcept;
    template <int NumTaps, int Blocks>
    int _downAvx512Blocks (int& even, int& odd, float* outLeft, float* outRight, int numFrames) noexcept;
    /** The blocked interpolator for roundTrip, storing into the decimator's histories. */
    template <int NumTaps, int Blocks>
    void _upAvx512BlocksIntoHistories (int position, int first, int numFrames) noexcept;

    static constexpr int blockedUpTaps = 28, blockedDownTaps = 21;
    /** Runs of eight frames filtered together by the blocked AVX-512 kernels, and of four by the
        AVX2 ones (which have half the registers). */
    static constexpr int blockedRuns = 4;
    static constexpr int blockedRunsAvx2 = 2;

    // Folded coefficients by age p of the nearer sample: up 2 s_(M - p), down s_(M - p).
    std::vector<float> mUpCoefficients, mDownCoefficients;
    int mUpTaps = 0, mDownTaps = 0;
    /** The most frames a sub-block writes: what the histories were sized for at preparation
        (so a longer block than prepared still never writes past their ends). */
    int mSubBlockFrames = subBlockFrames;
    Ring mUpHistory, mEvenHistory, mOddHistory;
    Kernels mKernels = Kernels::sse2;
};
