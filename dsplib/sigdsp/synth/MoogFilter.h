#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Four-stage ladder low pass run at twice the sample rate: resonance with drive compensation, a
    slow input level limiter, a soft clipper between the second and third stage, and a half-band
    output filter back to the sample rate.

    Notes:
    - f in [0, 1] sets the cut-off exponentially from fmin upward, r in [0, 1] the resonance; both
      glide by the ramp factor. At low resonance the DC gain is 0.18 x 1.3^4 (about 0.514).
    - Anti-denormal noise comes from this type's own process-wide shaped-noise table, built by the
      first instance and freed by the last under the type's lock. Update never allocates or locks.
*/
class SIGDSP_API MoogFilter
{
public:
    MoogFilter (float fs, float fmin);
    ~MoogFilter();
    MoogFilter (const MoogFilter&) = delete;
    MoogFilter& operator= (const MoogFilter&) = delete;

    /** Filters x in place. */
    void Update (float* x, int n, float c, float f, float r) noexcept;

private:
    /** The signal state, copied to the stack for a block so it stays in registers. */
    struct Ladder
    {
        float y1 = 0.0f, y2 = 0.0f, y3 = 0.0f, y4 = 0.0f;
        float o4 = 0.0f;     ///< the fourth stage's output, the feedback source
        float level = 0.0f;  ///< input level of the limiter
        float output = 0.0f; ///< output filter state
        float previousSecond = 0.0f;
        float previousFirst = 0.0f;
    };

    static float* tab;
    static int instances;

    int mNoiseIndex = 0;
    Ladder mLadder;
    float mLowestFrequency = 0.0f; ///< g0
    float mSpan = 0.0f;            ///< -ln g0
    float mFrequency = 1.0f;
    float mFrequencyStep = 0.0f;
    float mResonance = 0.0f;
    float mResonanceStep = 0.0f;
    float mPreviousInput = 0.0f;
};
} // namespace sigdsp
