#pragma once

#include "dsplib/sigdsp_export.h"

#include <memory>

namespace sigdsp
{
/** Whole-sample block delay. A change of length fades the delayed signal out to the dry signal
    (scaled by the dry gain) over 20 ms, bridges with the dry signal while the ring refills at the
    new length, then fades back in: no clicks, no stale samples.

    Notes:
    - A change requested during a transition is taken after it ends.
    - The ring is allocated in the constructor (length 0 if that fails: no delay). Update never
      allocates; outside transitions it moves whole blocks.
*/
class SIGDSP_API Delay
{
public:
    /** A ring of size samples (at least 1) at rate fs; dry scales the signal that bridges a change. */
    Delay (int size, float fs, float dry);

    /** The delay in samples, clamped to [0, size]. */
    void SetType (int d) noexcept;

    /** out = in delayed; in and out must be different arrays. */
    void Update (const float* in, float* out, int n) noexcept;

private:
    enum Phase : int
    {
        Steady = 0,
        FadingOut = 1,
        Bridging = 2,
        FadingIn = 3,
    };

    /** Crossfade of k samples between out (delayed) and the dry input, the weight moving by step. */
    void _crossfade (const float* in, float* out, int k, float step) noexcept;
    void _bridge (const float* in, float* out, int k) const noexcept;

    std::unique_ptr<float[]> mBuffer;
    float mWeight = 1.0f;
    float mWeightStep = 0.0f; ///< 1/X
    float mDry = 0.0f;
    int mRingPosition = 0;
    int mDelay = 0;           ///< in force
    int mLength = 0;
    int mRequested = 0;
    int mPending = 0;
    int mPhase = Steady;
    int mRemaining = 0;
    int mFadeLength = 1;      ///< X
};
} // namespace sigdsp
