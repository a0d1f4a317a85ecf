#pragma once

#include "dsplib/sigdsp/synth/OnePoleCoefficient.h"
#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** One-pole high pass (trapezoidal integrator, its zero at DC) whose cut-off f in [0, 1]
    runs exponentially from fmin to about 0.495 of the sample rate. With the same construction
    values, controls and input, Highpass1 and Lowpass1 sum to the input up to the anti-denormal
    dither (about 1e-15). A new filter starts closed and glides open by the ramp factor. No table,
    no lock; Update never allocates. */
class SIGDSP_API Highpass1
{
public:
    Highpass1 (float fs, float fmin);

    /** Filters x in place. */
    void Update (float* x, int n, float c, float f) noexcept;

private:
    float mState = 0.0f;
    float mCoefficient = 0.0f; ///< square root of the integrator gain
    synth::OnePoleCoefficient mControl;
    synth::Dither mDither;
};
} // namespace sigdsp
