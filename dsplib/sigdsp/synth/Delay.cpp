/*
 * Delays a block and covers a change of delay length by fading to the dry signal, holding it while
 * the ring refills, and fading back. Update runs the delay over the whole block first, then blends
 * or overwrites the parts a change touches. mRemaining counts the samples left in a phase, so a
 * change can span several blocks. The input must not share memory with the output, because the dry
 * signal is read after the output is written.
 */
#include "dsplib/sigdsp/synth/Delay.h"

#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"

#include <algorithm>
#include <new>

namespace sigdsp
{
Delay::Delay (int size, float fs, float dry)
    : mDry (dry)
{
    const int length = std::max (1, size);
    mBuffer.reset (new (std::nothrow) float[std::size_t (length)]());
    // Without a buffer the length is 0, which makes SetType clamp each request to 0.
    mLength = mBuffer != nullptr ? length : 0;
    mFadeLength = int (std::max<std::int64_t> (1, synth::truncToInt64 (0.02 * double (fs))));
    mFadeLength = std::min (mFadeLength, 1 << 30);
    mWeightStep = 1.0f / float (mFadeLength);
}

void Delay::SetType (int d) noexcept
{
    mRequested = std::clamp (d, 0, mLength);
}

void Delay::_crossfade (const float* in, float* out, int k, float step) noexcept
{
    for (int i = 0; i < k; ++i)
    {
        // Stepping first makes a fade-out end near 0 and a fade-in near 1, so the next phase
        // starts without a jump.
        mWeight += step;
        out[i] = mWeight * out[i] + (1.0f - mWeight) * mDry * in[i];
    }
}

void Delay::_bridge (const float* in, float* out, int k) const noexcept
{
    for (int i = 0; i < k; ++i)
        out[i] = mDry * in[i];
}

void Delay::Update (const float* in, float* out, int n) noexcept
{
    if (n <= 0)
        return;
    BlockOps::delay (out, in, n, mBuffer.get(), mRingPosition, mDelay);
    if (mPhase == Steady && mDelay == mRequested)
        return;

    int done = 0;
    for (;;)
    {
        const int k = n - done;
        switch (mPhase)
        {
            case Steady:
                // The request is latched here: a later SetType waits until an Update finds the
                // phase Steady again.
                mPending = mRequested;
                mRemaining = mFadeLength;
                mWeight = 1.0f;
                mPhase = FadingOut;
                break;

            case FadingOut:
                if (mRemaining >= k)
                {
                    _crossfade (in + done, out + done, k, -mWeightStep);
                    mRemaining -= k;
                    return;
                }
                _crossfade (in + done, out + done, mRemaining, -mWeightStep);
                done += mRemaining;
                // The new length takes over; the ring refills while the dry signal bridges for
                // the rest of this block and `pending` samples more.
                mDelay = mPending;
                // With n = 64, a fade ending at 20 and 100 pending, this is 144: 44 samples here,
                // already produced with the old length, and 100 after.
                mRemaining = mPending + (n - done);
                mPhase = Bridging;
                break;

            case Bridging:
                if (mRemaining >= k)
                {
                    _bridge (in + done, out + done, k);
                    mRemaining -= k;
                    return;
                }
                _bridge (in + done, out + done, mRemaining);
                done += mRemaining;
                mRemaining = mFadeLength;
                mPhase = FadingIn;
                break;

            default:
                if (mRemaining >= k)
                {
                    _crossfade (in + done, out + done, k, mWeightStep);
                    mRemaining -= k;
                    return;
                }
                _crossfade (in + done, out + done, mRemaining, mWeightStep);
                mPhase = Steady;
                return;
        }
    }
}
} // namespace sigdsp
