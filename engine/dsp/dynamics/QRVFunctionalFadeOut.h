#pragma once

#include "engine/dsp/QRVDSPBase.h"

/** A linear fade of two channels to silence and back, counted in samples.

    States, by the faded-out and fading-out flags:
    - running (false, false): the signal passes unchanged;
    - fading out (false, true): a ramp from full level to silence over the fade length;
    - faded out (true, true): silence; the fade-completed flag rose where the ramp ended;
    - fading in (true, false): silence for the fade-in delay, then a ramp up over the fade length,
      then running, with the fade-completed flag lowered.
    The fade length is fade time x sample rate in single precision, truncated (1764 samples for
    0.04 s at 44100 Hz).

    Audio thread, under the owner's lock; beginFadeOut and beginFadeIn may be called from other
    threads under that same lock. Never allocates. */
class QRVFunctionalFadeOut : public QRVDSPBase<0>
{
public:
    QRVFunctionalFadeOut() = default;

    /** Applies the current fade in place to n samples of both channels. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** Starts a fade to silence from full level, unless already faded out. */
    void beginFadeOut() noexcept;

    /** Starts a fade back in from silence, when fading out or faded out; running stays running. */
    void beginFadeIn() noexcept;

    /** The fade length in samples (at least 1). */
    int getFadeLengthSamples() const noexcept;

    bool isFadedOut() const noexcept            { return mFadedOut; }
    bool isFadingOut() const noexcept           { return mFadingOut; }
    bool hasFadeCompleted() const noexcept      { return mFadeCompleted; }
    /** The owner lowers the completion flag once it has reacted to it. */
    void clearFadeCompleted() noexcept          { mFadeCompleted = false; }

    int getCounter() const noexcept             { return mCounter; }
    float getFadeTimeSeconds() const noexcept   { return mFadeTimeSeconds; }

    /** Samples of silence before a fade-in starts rising. */
    void setFadeInDelaySamples (int numSamples) noexcept { mFadeInDelaySamples = numSamples > 0 ? numSamples : 0; }
    int getFadeInDelaySamples() const noexcept            { return mFadeInDelaySamples; }

private:
    bool mFadedOut = false;
    bool mFadingOut = false;
    bool mFadeCompleted = false;
    int mCounter = 0;
    float mFadeTimeSeconds = 0.04f;
    int mFadeInDelaySamples = 0;
};
