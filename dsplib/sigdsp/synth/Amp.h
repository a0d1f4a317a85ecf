#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Gain stage with three gain curves: the gain state g glides linearly by the ramp factor and
    applies as g, g^2 or g^4, so a linear glide of the control sounds linear, quadratic or quartic.
    Switching the curve converts g so that the gain in force does not jump. The smallest gain is
    1e-8 for every curve. No table, no lock; Update never allocates. */
class SIGDSP_API Amp
{
public:
    enum Curve : int
    {
        Linear = 0,
        Square = 1,
        FourthPower = 2,
    };

    Amp();

    /** A Curve, clamped to 0..2; taken at the next Update. */
    void SetType (int t) noexcept;

    /** Scales x in place toward gain in [0, 1]. */
    void Update (float* x, int n, float c, float gain) noexcept;

private:
    int mActive = Linear;
    int mRequested = Linear;
    float mGain = 0.0f;
    synth::Dither mDither;
};
} // namespace sigdsp
