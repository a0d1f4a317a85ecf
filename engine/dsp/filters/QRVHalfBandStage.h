#pragma once

#include "engine/dsp/QRVAlignedAllocator.h"

#include <vector>

/** One stereo factor-2 stage of the oversampler: a half-band interpolator up and a half-band
    decimator down, both linear in phase, each with its own side taps.

    Polyphase: of the interpolator's outputs every second one is the input delayed (the centre
    tap), the others take the M side taps; the decimator computes only the outputs it keeps, from
    the even input samples through the side taps and the odd ones through the centre. The
    symmetric taps are folded (one multiply for the two samples that share a tap), and the left
    and right channels run side by side in one vector (SSE2), or two frames at a time with FMA
    (AVX2, chosen at preparation).

    The histories are rings written twice (at i and i + C), so that the last C frames are always
    contiguous and no block copies them along.

    Numbers: the histories and sums are in double, so no sum of finite float inputs overflows
    (|x| <= FLT_MAX, taps summing to 1); outputs are limited to +-FLT_MAX, so finite input always
    gives finite output.

    Threads: prepare and setKernel on the message thread (they allocate or switch kernels); the
    rest on the audio thread, where nothing allocates or locks. */
class QRVHalfBandStage
{
public:
    /** Takes the side taps (s_1 .. s_M of QRVHalfBandDesign) and clears the histories. Allocates. */
    void prepare (const std::vector<double>& upSideTaps, const std::vector<double>& downSideTaps, bool useAvx2);

    /** Clears the histories. */
    void reset() noexcept;

    /** numFrames low-rate frames in, 2 x numFrames high-rate frames out. Input and output must
        not overlap. */
    void up (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    /** 2 x numFrames high-rate frames in, numFrames low-rate frames out. Input and output must
        not overlap. */
    void down (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    /** The delay of up and down together, in high-rate samples: (2 Mup - 1) + (2 Mdown - 1). */
    int getRoundTripLatency() const noexcept { return 2 * mUpTaps + 2 * mDownTaps - 2; }

    bool isUsingAvx2() const noexcept { return mUseAvx2; }

    /** A stereo history: frames of two doubles (left, right), the newest at mNewest. */
    struct Ring
    {
        std::vector<double, QRVAlignedAllocator<double, 32>> samples;
        int capacity = 0;
        int newest = 0;

        void prepare (int frames);
        void clear() noexcept;

        /** Stores a frame; returns the address of the newest frame, from which the frame of age
            d lies 2 d doubles lower. */
        double* push (double left, double right) noexcept
        {
            newest = newest + 1 == capacity ? 0 : newest + 1;
            double* first = samples.data() + 2 * newest;
            double* second = first + 2 * capacity;
            first[0] = second[0] = left;
            first[1] = second[1] = right;
            return second;
        }

        /** The newest frame, as push returned it. */
        double* newestFrame() noexcept { return samples.data() + 2 * (newest + capacity); }
    };

private:
    void _upSse2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;
    void _downSse2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;
    void _upAvx2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;
    void _downAvx2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

    // Folded coefficients by age p of the nearer sample: up 2 s_(M - p), down s_(M - p).
    std::vector<double> mUpCoefficients, mDownCoefficients;
    int mUpTaps = 0, mDownTaps = 0;
    Ring mUpHistory, mEvenHistory, mOddHistory;
    bool mUseAvx2 = false;
};
