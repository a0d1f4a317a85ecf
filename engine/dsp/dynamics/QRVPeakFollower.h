#pragma once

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

    /** processBlockAbs of two followers over two signals in one loop, so that the two
        envelopes' chains of dependent steps overlap. The one-pole modes step four samples at a
        time as a scan of the steps' affine maps, which leaves the serial chain one step per four
        samples; it rounds differently from processSampleAbs, by a few parts in 10^7 of the
        envelope per step, and those differences fade with the fall coefficient as the
        envelope's own do (about 1e-6 of the envelope, 1e-5 dB, in practice). Where an envelope
        comes near the flushing range, or a step's choice of coefficient does not settle, those
        four samples step one by one as processSampleAbs does. Audio thread; allocates nothing. */
    static void processPairAbs (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                const float* secondSamples, float* firstEnvelopes, float* secondEnvelopes,
                                int numSamples) noexcept;

    float getEnvelope() const noexcept         { return mEnvelope; }
    float getHold() const noexcept             { return mHold; }
    float getRiseCoefficient() const noexcept  { return mRiseCoefficient; }
    float getFallCoefficient() const noexcept  { return mFallCoefficient; }
    float getSampleRate() const noexcept       { return mSampleRate; }

private:
    /** One step of modes 0 and 1, as processSampleAbs takes it. */
    static float _onePoleStep (float envelope, float sample, float rise, float fall) noexcept;

    /** processPairAbs's one-pole steps with both channels' scans in one AVX2 vector. */
    static void _pairAvx2 (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                           const float* secondSamples, float* firstEnvelopes, float* secondEnvelopes,
                           int numSamples) noexcept;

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
