#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Chamberlin state-variable filter run twice per sample (2x oversampled), with five responses and
    a second update whose input level limiter lets it self-oscillate.

    Notes:
    - f in [0, 1] sets the cut-off exponentially from fmin upward, q in [0, 1] the resonance; both
      glide by the ramp factor from the construction state.
    - Anti-denormal noise comes from a process-wide shaped-noise table (its own for this type),
      built by the first instance and freed by the last under the type's lock; each instance reads
      it from its own offset. Update never allocates or locks.
*/
class SIGDSP_API ChambFilter
{
public:
    enum Type : int
    {
        LowPass = 0,
        BandPass = 1,
        HighPass = 2,
        Peak = 3,
        Notch = 4,
    };

    ChambFilter (float fs, float fmin);
    ~ChambFilter();
    ChambFilter (const ChambFilter&) = delete;
    ChambFilter& operator= (const ChambFilter&) = delete;

    /** Stored unchecked: a value outside 0..4 makes both updates leave the block alone. */
    void SetType (int t) noexcept;

    /** Filters x in place. */
    void Update (float* x, int n, float c, float f, float q) noexcept;
    /** Filters x in place with the input halved and the damping raised with the band level: at
        q = 1 the damping target is slightly negative and the filter rings on by itself at a level
        the limiter holds. */
    void UpdateCmp (float* x, int n, float c, float f, float q) noexcept;

private:
    template <bool limited>
    void _run (float* x, int n, float c, float f, float q) noexcept;

    static float* tab;
    static int instances;

    int mNoiseIndex = 0;
    float mBand = 0.0f;
    float mLow = 0.0f;
    float mLevel = 0.0f;
    float mDamping = 1.0f;
    float mFrequency = 1.0f;
    float mLowestFrequency = 0.0f; ///< g0
    float mSpan = 0.0f;            ///< -ln g0
    int mType = LowPass;
};
} // namespace sigdsp
