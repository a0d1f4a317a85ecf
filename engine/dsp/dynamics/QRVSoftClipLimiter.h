#pragma once

#include "engine/dsp/dynamics/QRVDynamicsLegacy.h"
#include "engine/dsp/QRVDSPBase.h"

/** The output limiter: +0.5 dB, a peak limiter, a soft clipper and -0.5 dB, so that no output
    sample exceeds 0.94406092 in magnitude.

    Option 1: a hard-kneed limiter at 0 dB (ratio 1e7) and the plain clipper. Option 2: a 4:1
    compressor above 12 dB with a wide knee, and the clipper driven through an odd polynomial.
    Option 0 (and any other value) leaves the signal untouched.

    A sample that is not a number leaves the clipper as 0, and the followers skip non-finite
    samples, so the bound holds for every input.

    Audio thread only (prepareToPlay aside). Never allocates or locks. */
class QRVSoftClipLimiter : public QRVDSPBase<0>
{
public:
    static constexpr float inputTrim = 1.0592537f;    // +0.5 dB
    static constexpr float outputTrim = 0.94406092f;  // -0.5 dB

    QRVSoftClipLimiter() = default;

    /** Gives both followers the sample rate and resets their states. */
    void prepareToPlay (float sampleRate, float blockSize) override;

    /** The owner copies its limiting option here every block. */
    void setLimitingOption (int option) noexcept  { mLimitingOption = option; }
    int getLimitingOption() const noexcept        { return mLimitingOption; }
    /** Whether processBlock touches the samples at all under the current option. */
    bool changesSignal() const noexcept           { return mLimitingOption == 1 || mLimitingOption == 2; }

    /** Limits n samples of both channels in place by the current option: runs of chunks whose
        envelopes cannot reach the knee only advance the followers (QRVDynamicsLegacy::
        measureBelowKnee), other chunks take their gains (gainsForChunk), and one vector pass
        trims, applies any gains, clips and trims again (QRVDynamicsKernels::clip). Audio thread;
        allocates nothing. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** The clipper: u (27 + u²) / (27 + 9u²) within ±3 (never beyond ±1), ±1 outside, 0 for NaN. */
    static float softClip (float u) noexcept;

    /** Option 2's drive ahead of the clipper: x (1 + 0.31755 x² + 0.2033 x⁴). */
    static float drive (float x) noexcept;

    QRVDynamicsLegacy& getDynamics() noexcept  { return mDynamics; }

private:
    void _configure (int option) noexcept;

    int mLimitingOption = 2;
    QRVDynamicsLegacy mDynamics;
};
