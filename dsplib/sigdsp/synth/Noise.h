#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** White noise (uniform on [-1, 1)) or shaped noise falling by about 3 dB per octave from 0.001 to
    0.1 of the sample rate. Draws from the process-wide uniform noise and so takes its lock per
    Update. */
class SIGDSP_API Noise
{
public:
    enum Kind : int
    {
        White = 0,
        Shaped = 1,
    };

    Noise();

    /** Shaped for any positive t, else white. */
    void SetType (int t) noexcept;

    void Update (float* out, int n) noexcept;

private:
    int mKind = White;
    synth::NoiseShaper mShaper;
};
} // namespace sigdsp
