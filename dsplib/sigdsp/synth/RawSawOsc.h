#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

#include <cstdint>

namespace sigdsp
{
/** A plain rising saw in [-1, 1) read straight off a 32-bit phase, without band limiting: a control
    source or an LFO.

    Notes:
    - When both frequencies lie at or below 0.0038 of the sample rate the oscillator runs in its
      slow range (limits 1e-7 to 0.4999 of the rate): the increment is kept 256 times finer and
      applied shifted down by 8 bits, so very low rates keep their resolution.
    - No table and no lock.
*/
class SIGDSP_API RawSawOsc
{
public:
    RawSawOsc (float fa, float fb, float fs);

    /** The next Update starts at phase p cycles (clamped to [0, 1]); may be called from another
        thread. */
    void SetPhase (float p) noexcept;

    /** n samples at control f (exponential between the two frequencies); pm holds n phase offsets. */
    void Update (float* out, int n, float c, float f, const int* pm) noexcept;

private:
    std::uint32_t mPhase = 0;
    std::uint32_t mIncrement = 0;
    synth::SetPhaseRequest mPhaseRequest;
    bool mSlow = false;
    synth::PitchRange mPitch;
};
} // namespace sigdsp
