/*
 * Filters in place by subtracting a one-pole low-pass value from each sample while the coefficient
 * glides in equal steps.
 */
#include "dsplib/sigdsp/synth/Highpass1.h"

namespace sigdsp
{
Highpass1::Highpass1 (float fs, float fmin) : mControl (fs, fmin)
{
}

void Highpass1::Update (float* x, int n, float c, float f) noexcept
{
    const float step = n > 0 ? (mControl.target (f) - mCoefficient) * c : 0.0f;
    const float* dither = mDither.nextPair();
    for (int i = 0; i < n; ++i)
    {
        mCoefficient += step;
        const float t = (x[i] - mState + dither[i & 1]) * (mCoefficient * mCoefficient);
        // The input without dither minus the low-pass value.
        x[i] = x[i] - (mState + t);
        // The trapezoidal integrator's state moves by 2t, twice the low-pass value's step.
        mState = mState + 2.0f * t;
    }
}
} // namespace sigdsp
