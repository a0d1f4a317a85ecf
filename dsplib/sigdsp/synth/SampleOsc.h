#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

#include <cstdint>

namespace sigdsp
{
/** Resampling player of a caller-owned sample buffer, at any speed (negative plays backwards), with
    an optional loop over the buffer's last samples.

    Notes:
    - The buffer is prepared once by PreComp: 16 guard values are appended (the loop's continuation,
      or silence) and a fixed FIR lifts the top of the band that the interpolation kernel softens.
    - Playback reads with a process-wide kernel of 2048 phases x 10 taps, built by the first
      instance and freed by the last under the type's lock.
    - Position and increment are 64-bit fixed point with 32 fraction bits. Update never allocates or
      locks; an instance belongs to one thread at a time.
*/
class SIGDSP_API SampleOsc
{
public:
    SampleOsc();
    ~SampleOsc();
    SampleOsc (const SampleOsc&) = delete;
    SampleOsc& operator= (const SampleOsc&) = delete;

    /** Prepares a buffer of len + 16 floats in place for playback at rate fs, the last loop samples
        forming the loop (loop <= 0: none). Allocates its filter state. */
    static void PreComp (float* data, int len, int loop, float fs);

    /** Plays n samples from a buffer prepared with len = end: speed in input samples per output
        sample, glided by the ramp factor; start >= 0 restarts at that sample; loop the loop length
        in samples (<= 0: none). Returns 0 while playing, 1 when playback ran past the end without a
        loop, -1 when it ran before the start; the rest of the block is then silent. */
    int Update (float* out, const float* data, int n, float rampFactor, float speed, int end, int start, float loop) noexcept;

private:
    /** Interpolation kernel: element phase x 10 + tap. */
    static float* c;
    static int instances;

    std::int64_t mPosition = 0;
    std::int64_t mIncrement = std::int64_t (1) << 32;
};
} // namespace sigdsp
