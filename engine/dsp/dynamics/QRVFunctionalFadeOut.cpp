/*
 * Two flags and a sample counter carry the fade from one block to the next. The begin methods set
 * the flags and rewind the counter; processBlock turns the counter into a gain, multiplies it in
 * and changes state at the sample where a ramp ends, even in mid-block.
 */
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"

#include <algorithm>

int QRVFunctionalFadeOut::getFadeLengthSamples() const noexcept
{
    // A zero length would divide by zero; one sample is the shortest fade there is.
    return std::max (static_cast<int> (mFadeTimeSeconds * mSampleRate), 1);
}

void QRVFunctionalFadeOut::beginFadeOut() noexcept
{
    // Both flags are tested because a running fade-in also has mFadedOut set, and that one must
    // still be turned round.
    if (mFadedOut && mFadingOut)
        return;

    mFadedOut = false;
    mFadingOut = true;
    mCounter = 0;
}

void QRVFunctionalFadeOut::beginFadeIn() noexcept
{
    if (! (mFadedOut || mFadingOut))
        return;

    mFadedOut = true;
    mFadingOut = false;
    mCounter = 0;
}

void QRVFunctionalFadeOut::processBlock (float* left, float* right, int numSamples) noexcept
{
    const int length = getFadeLengthSamples();
    const auto lengthAsFloat = static_cast<float> (length);

    auto scale = [left, right] (int i, float gain)
    {
        if (left != nullptr)  left[i] *= gain;
        if (right != nullptr) right[i] *= gain;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        if (mFadingOut)
        {
            if (mFadedOut)
            {
                // Written rather than scaled, so that not even a non-finite input gets through.
                if (left != nullptr)  left[i] = 0.0f;
                if (right != nullptr) right[i] = 0.0f;
                continue;
            }

            scale (i, std::clamp (1.0f - static_cast<float> (mCounter) / lengthAsFloat, 0.0f, 1.0f));

            // The ramp's gains run from 1 down to 1 / length; the next sample then finds both
            // flags set and is written as silence.
            if (++mCounter >= length)
            {
                mFadeCompleted = true;
                mFadedOut = true;
            }
        }
        else
        {
            if (! mFadedOut)
                return; // running: the rest of the block passes unchanged

            // With a delay of 100 and a length of 1764, counts 0 to 100 give 0, count 982 gives
            // 882 / 1764 = 0.5, and the last count, 1863, gives 1763 / 1764.
            const float gain = mCounter < mFadeInDelaySamples
                                   ? 0.0f
                                   : static_cast<float> (mCounter - mFadeInDelaySamples) / lengthAsFloat;
            scale (i, std::clamp (gain, 0.0f, 1.0f));

            if (++mCounter >= length && mCounter >= mFadeInDelaySamples + length)
            {
                mFadeCompleted = false;
                mFadedOut = false;
            }
        }
    }
}
