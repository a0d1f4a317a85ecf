#include "dsplib/sigdsp/synth/VarDelay.h"

#include "dsplib/sigdsp/BlockOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace sigdsp
{
namespace
{
/** The largest ring: the fixed-point delay keeps at least one fraction bit below 2^31. */
constexpr int maxSize = 1 << 30;
} // namespace

VarDelay::VarDelay (float dmax)
{
    const float maximum = synth::clampControl (dmax, 1.0f, float (maxSize - 1));
    // The smallest power of two above ceil(maximum): the read one sample past the delay stays inside.
    const int size = BlockOps::nexthipow2 (int (std::ceil (maximum)) + 1);
    mBuffer.reset (new (std::nothrow) float[std::size_t (size)]());
    if (mBuffer != nullptr)
    {
        _layOut (size, maximum);
        return;
    }
    mBuffer.reset (new float[2]());
    _layOut (2, 0.0f);
}

void VarDelay::_layOut (int size, float maximum)
{
    mMaximum = maximum;
    mIndexMask = std::uint32_t (size - 1);
    mFractionBits = 31 - BlockOps::twopownton (size);
    mFractionMask = (std::int32_t (1) << mFractionBits) - 1;
    mFractionScale = std::ldexp (1.0f, mFractionBits);
    mInverseScale = std::ldexp (1.0f, -mFractionBits);
}

void VarDelay::Update (const float* in, float* out, int n, float c, float d) noexcept
{
    const float* dither = mDither.nextPair();
    if (n <= 0)
        return;

    // The all-pass supplies 0.3 samples of the delay. The glide's end is held inside the ring so
    // a ramp factor above 1/n cannot overrun the fixed point.
    const float target = std::max (0.0f, std::min (mMaximum, d) - 0.3f) * mFractionScale;
    const auto longest = std::min<std::int64_t> (std::int64_t (std::max (0.0f, mMaximum - 0.3f) * mFractionScale), INT32_MAX);
    std::int64_t step = std::clamp<std::int64_t> (synth::truncToInt64 ((double (target) - double (mDelay)) * double (c)), -longest, longest);
    const std::int64_t end = mDelay + step * n;
    if (end > longest)
        step = (longest - mDelay) / n;
    else if (end < 0)
        step = -std::int64_t (mDelay) / n;

    for (int i = 0; i < n; ++i)
    {
        mDelay = std::int32_t (mDelay + step);
        const auto whole = std::uint32_t (mDelay >> mFractionBits);
        const float f = float (mDelay & mFractionMask) * mInverseScale;
        mBuffer[mWrite] = in[i];
        const std::uint32_t r = (mWrite - whole) & mIndexMask;
        // First-order all-pass for the fraction: about f + 0.3 samples at low frequencies.
        const float a = (0.369f * f - 1.037f) * f + 0.539f;
        mOutput = (mBuffer[r] - mOutput) * a + mBuffer[(r - 1) & mIndexMask] + dither[i & 1];
        out[i] = mOutput;
        mWrite = (mWrite + 1) & mIndexMask;
    }
}
} // namespace sigdsp
