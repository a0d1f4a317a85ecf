#pragma once

#include "engine/dsp/filters/QRVHalfBandDesign.h"
#include "engine/dsp/filters/QRVHalfBandStage.h"
#include "engine/dsp/QRVAlignedAllocator.h"
#include "engine/dsp/QRVDSPBase.h"

#include <array>
#include <vector>

/** Lifts a stereo block to (at least) a target rate by factor-2 stages of linear-phase half-band
    FIR filters, and brings it back.

    In automatic mode the stage count is the smallest number of factor-2 stages that reaches the
    target rate from the prepared rate (44100 Hz and 48000 Hz give one stage for 88200 Hz; 88200 Hz
    and above give none). A rate that would need more than maximumStages is refused with a log
    line and runs without oversampling.

    Every stage interpolates with upSideTaps (95 taps, 28 of them distinct and non-zero) and
    decimates with downSideTaps (83 taps, 21 distinct): the interpolator keeps the images of a
    44.1 kHz signal's audio band (up to 20 kHz) at least 76 dB down, and 96 dB from 28 kHz on; the
    decimator folds back what lies there by at most -49 dB and -84 dB. Up and down together keep
    the band up to 20 kHz flat within 0.04 dB at 44.1 kHz. Both are linear in phase, so the round
    trip is a whole number of host samples of delay (getLatencyInSamples): 48 for one stage. With
    more stages a short delay at the highest rate makes the total whole again, so that a dry signal
    delayed by the latency lines up with the wet one at every stage count.

    Numbers: for every finite input (|x| <= FLT_MAX) every output, up and down, is finite: the
    filters work on halved samples, so no sum overflows, and limit what they give back to
    +-FLT_MAX (see QRVHalfBandStage). They add in float: their own rounding lies near -140 dB
    of full scale, far below the rejection above. Non-finite input is not
    handled here (its owner keeps it out); it would stay in the histories until they are reset.

    Threads: prepareToPlay and setAutomaticTargetRate on the message thread (they allocate);
    processUp, processDown and reset on the audio thread, where they allocate nothing and lock
    nothing. Owners call processUp and then processDown once per piece of at most the prepared
    block size. */
class QRVOversampler : public QRVDSPBase<0>
{
public:
    /** The most factor-2 stages built. */
    static constexpr int maximumStages = 4;

    /** The oversampled channels of the current piece, in the oversampler's own buffers. */
    struct OversampledBlock
    {
        float* left = nullptr;
        float* right = nullptr;
        int numSamples = 0;
    };

    QRVOversampler() = default;

    /** Builds the stages for the prepared rate (none when no stage is needed), sizes the buffers
        for the block size and clears every history. Picks the AVX2 and FMA kernels when the
        processor has them (QRVSimdSupport). */
    void prepareToPlay (float sampleRate, float blockSize) override;

    /** Switches to automatic mode with the given target rate; prepares again when already
        prepared and something changed. */
    void setAutomaticTargetRate (int targetRate);

    //==============================================================================
    /** Audio thread: interpolates numSamples (at most the prepared block size) host frames into
        the oversampler's buffers and returns them. With no stage, an empty block. */
    OversampledBlock processUp (const float* left, const float* right, int numSamples) noexcept;

    /** Audio thread: decimates the buffers processUp returned (processed in place by the owner)
        back into numSamples host frames. With no stage, nothing happens. */
    void processDown (float* left, float* right, int numSamples) noexcept;

    /** Audio thread: the same from other highest-rate channels of the piece's length (which an
        owner filled from processUp's, out of place); they may be changed. */
    void processDown (float* topLeft, float* topRight, float* left, float* right, int numSamples) noexcept;

    /** Audio thread: processUp and then processDown of the same channels, in place, for an
        owner that does nothing at the high rate: the same samples, bit for bit. A single stage
        with its AVX-512 kernels goes round without its high-rate buffer (QRVHalfBandStage::
        roundTrip). */
    void processRoundTrip (float* left, float* right, int numSamples) noexcept;

    /** Audio thread: clears every history, as if silence had always come in. */
    void reset() noexcept;

    //==============================================================================
    bool isOversampling() const noexcept          { return mStageCount > 0; }
    int getStageCount() const noexcept            { return mStageCount; }
    int getFactor() const noexcept                { return mFactor; }
    int getOversampledSampleRate() const noexcept { return mOversampledSampleRate; }
    int getOversampledBlockSize() const noexcept  { return mOversampledBlockSize; }
    bool isAutomatic() const noexcept             { return mAutomatic; }
    int getTargetRate() const noexcept            { return mTargetRate; }
    /** Host samples from input to output of a round trip; 0 without stages. */
    int getLatencyInSamples() const noexcept      { return mLatency; }
    /** Whether the stages run their AVX2 and FMA kernels. */
    bool isUsingAvx2() const noexcept             { return mStageCount > 0 && mStages[0].isUsingAvx2(); }

    /** The stage count that reaches targetRate from sampleRate: the smallest k in 0..7 with
        round(sampleRate) x 2^k >= targetRate, or 8 when even seven stages fall short. */
    static int stagesToReach (double sampleRate, int targetRate) noexcept;

    /** The side taps of every stage (see QRVHalfBandDesign), designed once per process. */
    static const std::vector<double>& getUpSideTaps();
    static const std::vector<double>& getDownSideTaps();

    /** What the two filters are designed for, at the rate they run at (twice the host rate):
        the stop band of a 44.1 kHz host's images, 24.1 kHz of 88.2 kHz, to that of a 48 kHz
        host's, 28 kHz of 96 kHz, and beyond. */
    static constexpr int numUpSideTaps = 28;
    static constexpr int numDownSideTaps = 21;
    static constexpr QRVHalfBandDesign::StopBand upStopBand { 24100.0 / 88200.0, 73.0, 28000.0 / 96000.0, 93.6 };
    static constexpr QRVHalfBandDesign::StopBand downStopBand { 24100.0 / 88200.0, 42.0, 28000.0 / 96000.0, 77.0 };

private:
    using Buffer = std::vector<float, QRVAlignedAllocator<float, 32>>;

    void _delayHighestRate (float* left, float* right, int numSamples) noexcept;

    int mStageCount = 0;
    int mFactor = 1;
    int mOversampledSampleRate = 0;
    int mOversampledBlockSize = 0;
    bool mAutomatic = false;
    int mTargetRate = 0;
    int mLatency = 0;

    std::array<QRVHalfBandStage, maximumStages> mStages;
    // Stage k's high-rate channels: left then right, each 2^(k + 1) x the block size.
    std::array<Buffer, maximumStages> mStageBuffers;
    int mStageBufferChannelSize[maximumStages] {};

    // Whole-latency delay at the highest rate (more than one stage only).
    int mPadding = 0;
    int mPaddingPosition = 0;
    Buffer mPaddingLine;
};
