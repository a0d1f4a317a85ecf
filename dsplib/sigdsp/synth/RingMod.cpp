/*
 * Multiplies two signals sample by sample, carrying filter state from block to block.
 */
#include "dsplib/sigdsp/synth/RingMod.h"

#include <algorithm>

namespace sigdsp
{
// The floor of 62.8 keeps the coefficient at or below 0.5.
RingMod::RingMod (float fs)
    : mDcCoefficient (31.4f / std::max (62.8f, fs))
{
}

void RingMod::Update (const float* a, const float* b, float* out, int n) noexcept
{
    const float* dither = mDither.nextPair();
    for (int i = 0; i < n; ++i)
    {
        // Copied first because writing out[i] may overwrite an input.
        const float ai = a[i], bi = b[i];
        // Inputs held at 1 settle near 4 x 0.41666666 / (1 + 0.6666667) = 1.
        mOutput = ((ai + mPreviousA) * 0.41666666f) * (bi + mPreviousB) + mOutput * -0.6666667f + dither[i & 1];
        mPreviousA = ai;
        mPreviousB = bi;
        out[i] = mOutput - mDc;
        mDc = mDc + (mOutput - mDc) * mDcCoefficient;
    }
}
} // namespace sigdsp
