#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Ring modulator: the product of two signals, each averaged with its previous sample and smoothed
    by a pole at -2/3 (unit gain at DC, a gentler top), with a DC blocker at about 5 Hz that removes
    the product's offset. No table, no lock; Update never allocates. */
class SIGDSP_API RingMod
{
public:
    explicit RingMod (float fs);

    /** out = a x b filtered; out may be a or b. */
    void Update (const float* a, const float* b, float* out, int n) noexcept;

private:
    float mPreviousA = 0.0f;
    float mPreviousB = 0.0f;
    float mOutput = 0.0f;
    float mDc = 0.0f;
    float mDcCoefficient = 0.0f;
    synth::Dither mDither;
};
} // namespace sigdsp
