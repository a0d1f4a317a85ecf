#pragma once

#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

/** A level detector that follows the absolute value of a signal with separate rise and fall
    coefficients.

    Modes: 0 and 1 are a one-pole follower (rise coefficient while the input is above the
    envelope, fall coefficient otherwise); 2 holds peaks that decay by the fall coefficient and
    smooths them by the rise coefficient; 3 is mode 2 with the hold itself smoothed towards the
    input. Any other mode leaves the envelope as it is. States are pulled to zero near silence
    (QRVDSPHelpers::flushTowardsZero); a non-finite input counts as silence, so one bad sample
    never sticks in the envelope.

    Audio thread only. Never allocates or locks. */
class QRVPeakFollower
{
public:
    QRVPeakFollower() = default;

    /** Stores the sample rate and returns the states to their reset value. */
    void prepare (float sampleRate) noexcept;

    /** Sets a coefficient from a time in seconds: exp(decay exponent / samples), or 0 when the
        time in samples is not above 0. Nothing is computed when the samples did not change. */
    void setRiseTime (float seconds) noexcept;
    void setFallTime (float seconds) noexcept;

    void setMode (int mode) noexcept  { mMode = mode; }
    int getMode() const noexcept      { return mMode; }

    /** Advances the follower by the absolute value of one sample and returns the envelope. */
    float processSampleAbs (float sample) noexcept;

    /** processSampleAbs for every sample of a block, the envelope after each written to
        envelopes. Audio thread; allocates nothing. */
    void processBlockAbs (const float* samples, float* envelopes, int numSamples) noexcept;

    /** Both followers over 8 segmentLength samples of their signals (segmentLength 1 to 8), each
        sample times scale: the envelope after each written in QRVDynamicsKernels' segmented
        layout; returns the highest envelope of either (the envelopes before the chunk included).
        Modes 0 and 1 of both run QRVDynamicsKernels::followPair, which rounds
        differently from processSampleAbs by a few parts in 10^7 of the envelope, differences
        that fade as the envelope's own do; any other mode steps processSampleAbs one by one.
        Audio thread; allocates nothing. */
    static float processPairSegmented (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                      const float* secondSamples, float scale, int segmentLength, float* firstEnvelopes,
                                      float* secondEnvelopes) noexcept;

    /** Both followers over the whole chunks (QRVDynamicsKernels::belowChunk samples) of
        numSamples samples of their signals, each sample times scale, for as long as neither
        envelope can reach bound over a chunk (modes 0 and 1 of both,
        QRVDynamicsKernels::followPairBelow, which clips the chunks it takes when clipAfter is
        given): returns the samples stepped, a multiple of the chunk, 0 for any other mode. Audio thread; allocates nothing. */
    static int processPairBelow (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                 const float* secondSamples, float scale, float bound, int numSamples,
                                 const QRVDynamicsKernels::ClipAfter* clipAfter = nullptr) noexcept;

    float getEnvelope() const noexcept         { return mEnvelope; }
    float getHold() const noexcept             { return mHold; }
    float getRiseCoefficient() const noexcept  { return mRiseCoefficient; }
    float getFallCoefficient() const noexcept  { return mFallCoefficient; }
    float getSampleRate() const noexcept       { return mSampleRate; }

private:
    /** One step of modes 0 and 1, as processSampleAbs takes it. */
    static float _onePoleStep (float envelope, float sample, float rise, float fall) noexcept;

    void _setCoefficient (float seconds, float& storedSamples, float& coefficient) const noexcept;

    float mDecayExponent = -2.0f;
    float mEnvelope = 0.0f;
    float mResetValue = 0.0f;
    float mHold = 0.0f;
    int mMode = 3;
    float mRiseCoefficient = 0.0f;
    float mFallCoefficient = 0.0f;
    float mRiseSamples = -1.0f;
    float mFallSamples = -1.0f;
    float mSampleRate = 44100.0f;
};
