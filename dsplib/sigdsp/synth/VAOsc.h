#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

#include <cstdint>

namespace sigdsp
{
/** Virtual-analogue saw and pulse on a 32-bit phase. The samples within two increments of each jump
    are pulled toward its midpoint by a process-wide correction curve, and a one-pole output stage
    restores the top octave that the correction softens: far less aliasing than a plain saw.

    Notes:
    - Frequency control f in [0, 1] maps exponentially onto [lo, hi] (limits 6.11e-5 and 0.333 of
      the sample rate); frequency and pulse width glide by the ramp factor c.
    - The pulse (shape 1) is the difference of two saws offset by the width: levels 1 - w and -w,
      duty cycle w.
    - Construction and destruction take the type's lock; Update never locks or allocates.
*/
class SIGDSP_API VAOsc
{
public:
    VAOsc (float fa, float fb, float fs);
    ~VAOsc();
    VAOsc (const VAOsc&) = delete;
    VAOsc& operator= (const VAOsc&) = delete;

    /** 0 saw, 1 pulse (any positive value). */
    void SetShape (int s) noexcept;
    /** The next Update starts at phase p cycles (clamped to [0, 1]); may be called from another
        thread. */
    void SetPhase (float p) noexcept;

    /** n samples at control f; w in (0, 1] is the pulse width (shape 1 only); pm holds n phase
        offsets. */
    void Update (float* out, int n, float c, float f, float w, const int* pm) noexcept;

private:
    /** The saw value of phase p with its jump correction, for this sample's increment and
        reciprocal. */
    float _correctedSaw (std::int32_t p, std::uint32_t increment, std::uint32_t reciprocal) const noexcept;

    static float* tab;
    static int instances;

    std::uint32_t mPhase = 0;
    std::uint32_t mIncrement = 0;
    std::uint32_t mReciprocal = 0x7fffffff; // 2^49 / increment
    std::int32_t mWidth = -(1 << 30);
    synth::SetPhaseRequest mPhaseRequest;
    float mOutput = 0.0f;
    synth::PitchRange mPitch;
    int mShape = 0;
};
} // namespace sigdsp
