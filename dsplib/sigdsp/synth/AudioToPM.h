#pragma once

#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Turns audio into phase modulation for the oscillators' pm inputs: a one-pole low-pass (cut-off
    at least 5 Hz) whose low-frequency gain is 4 x amount cycles per unit of input. No table, no
    lock; an instance belongs to one thread at a time. */
class SIGDSP_API AudioToPM
{
public:
    AudioToPM (float fs, float fc);

    /** out[i] = filtered in[i] in phase units (2^32 to a cycle); amount in [1e-8, 1] glides by the
        ramp factor c. Inputs beyond about |in x amount| = 2 saturate instead of wrapping. */
    void Update (const float* in, int* out, int n, float c, float amount) noexcept;

private:
    float mGain = 0.0f;
    float mState = 0.0f;
    float mGainScale = 0.0f;
    float mPole = 0.0f;
};
} // namespace sigdsp
