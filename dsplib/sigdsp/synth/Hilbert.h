#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Two chains of eight second-order all-passes whose outputs are 90 degrees apart (out1 lagging
    out2) to within 0.015 degrees from 0.0005 to 0.495 of the sample rate, both at unit magnitude:
    the analytic pair for frequency shifting and single-sideband work. No table, no lock; Update
    never allocates. */
class SIGDSP_API Hilbert
{
public:
    Hilbert();

    /** out1 (the lagging output) and out2 from in; in may be either output, the outputs differ. */
    void Update (const float* in, float* out1, float* out2, int n) noexcept;

private:
    struct Section
    {
        float s0 = 0.0f, s1 = 0.0f;
    };

    Section mSections[16]; ///< chain A, then chain B
    float mDelayedA = 0.0f;
    synth::Dither mDither;
};
} // namespace sigdsp
