/*
 * Fills the block with uniform noise and, for the shaped kind, then passes each sample through the
 * shaper in place.
 */
#include "dsplib/sigdsp/synth/Noise.h"

#include "dsplib/sigdsp/BlockOps.h"

namespace sigdsp
{
Noise::Noise() = default;

void Noise::SetType (int t) noexcept
{
    mKind = t > 0 ? Shaped : White;
}

void Noise::Update (float* out, int n) noexcept
{
    if (n <= 0)
        return;
    BlockOps::unoise (out, n);
    if (mKind == Shaped)
        for (int i = 0; i < n; ++i)
            out[i] = mShaper.process (out[i]);
}
} // namespace sigdsp
