#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

#include <cstdint>

namespace sigdsp
{
/** Phase-modulation sine oscillator on a 32-bit phase, read from a process-wide half-cycle cosine
    table of 16-bit values, with self-feedback. UpdateCar writes audio, UpdateMod phase modulation
    for another oscillator's pm input.

    Notes:
    - Frequency control f in [0, 1] maps exponentially onto [lo, hi] (limits 2.3e-5 and 0.4999 of
      the sample rate); frequency, amplitude and feedback glide by the ramp factor c.
    - A new oscillator starts from zero increment and amplitude.
    - Construction and destruction take the type's lock (the first builds the table, the last frees
      it); Update never locks or allocates. One instance belongs to one thread at a time.
*/
class SIGDSP_API FMOsc
{
public:
    FMOsc (float fa, float fb, float fs);
    ~FMOsc();
    FMOsc (const FMOsc&) = delete;
    FMOsc& operator= (const FMOsc&) = delete;

    /** The next Update starts at phase p cycles (clamped to [0, 1]); may be called from another
        thread. */
    void SetPhase (float p) noexcept;

    /** Carrier: out[i] = sine x amplitude (amp in [1e-8, 1] gives a peak of about 1e-8 .. 1), or
        added to out[i] when add is true. fb in [0, 1] is the self-feedback. pm holds n phase offsets
        (2^32 to a cycle). */
    void UpdateCar (float* out, int n, float c, float f, float amp, float fb, const int* pm, bool add) noexcept;

    /** Modulator: writes (or adds) phase offsets of up to about 8 cycles at amp = 1; they wrap in 32
        bits, which a phase input ignores. */
    void UpdateMod (int* out, int n, float c, float f, float amp, float fb, const int* pm, bool add) noexcept;

private:
    /** Increment and feedback targets and the set-phase request, common to both updates. */
    void _prepare (float c, float f, float fb, std::uint32_t& incrementStep, std::int32_t& feedbackStep) noexcept;
    /** The table value for one sample, updating the feedback source. */
    std::int32_t _next (std::uint32_t pmValue) noexcept;

    static std::int16_t* tab;
    static int instances;

    std::uint32_t mPhase = 0;
    std::uint32_t mIncrement = 0;
    std::int32_t mModAmplitude = 0;
    std::int32_t mFeedback = 0;
    std::int32_t mLast = 0;
    synth::SetPhaseRequest mPhaseRequest;
    synth::PitchRange mPitch;
    float mCarAmplitude = 0.0f;
};
} // namespace sigdsp
