/*
 * Replaces each sample with a one-pole low-pass value while the coefficient glides in equal steps.
 */
#include "dsplib/sigdsp/synth/Lowpass1.h"

namespace sigdsp
{
Lowpass1::Lowpass1 (float fs, float fmin) : mControl (fs, fmin)
{
}

void Lowpass1::Update (float* x, int n, float c, float f) noexcept
{
    const float step = n > 0 ? (mControl.target (f) - mCoefficient) * c : 0.0f;
    const float* dither = mDither.nextPair();
    for (int i = 0; i < n; ++i)
    {
        mCoefficient += step;
        const float t = (x[i] - mState + dither[i & 1]) * (mCoefficient * mCoefficient);
        const float y = mState + t;
        x[i] = y;
        // This equals the old state plus 2t, the trapezoidal update.
        mState = y + t;
    }
}
} // namespace sigdsp
