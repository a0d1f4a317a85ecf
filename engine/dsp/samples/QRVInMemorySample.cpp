/*
 * Holds a whole sample file in memory and plays it either as stored or from a copy converted to
 * another rate. Conversions start from the file buffer, not from an earlier copy, so repeated rate
 * changes do not add up losses. _playFrom switches rate, length and read pointers together.
 */
#include "engine/dsp/samples/QRVInMemorySample.h"

#include "engine/dsp/resampling/Resampler24.h"

#include <cmath>
#include <limits>

QRVInMemorySample::QRVInMemorySample (QRVGlobalFormatManager* formatManager) noexcept
    : QRVSampleBase (formatManager)
{
}

QRVInMemorySample::~QRVInMemorySample() = default;

void QRVInMemorySample::readerInitialized()
{
    // Cleared first, so a reader that stops short leaves silence rather than stale memory.
    juce::AudioBuffer<float> buffer (mNumChannels, mLength);
    buffer.clear();

    if (mLength > 0)
        mReader->read (&buffer, 0, mLength, 0, true, true);

    mFileBuffer = std::move (buffer);
    // Kept separately because _playFrom overwrites mSampleRate and mLength with the values of
    // whichever buffer is playing.
    mFileSampleRate = mSampleRate;
    mFileLength = mLength;
    mResampledBuffer.setSize (0, 0);

    _playFrom (mFileBuffer, mFileSampleRate, mFileLength);
}

void QRVInMemorySample::resampleInternal (float targetSampleRate)
{
    if (! mIsLoaded || mLength <= 0 || mSampleRate == targetSampleRate)
        return;

    if (! std::isfinite (targetSampleRate) || targetSampleRate <= 0.0f)
        return;

    if (targetSampleRate == mFileSampleRate)
    {
        mResampledBuffer.setSize (0, 0);
        _playFrom (mFileBuffer, mFileSampleRate, mFileLength);
        return;
    }

    // In double precision the count is exact for whole rates: 44100 frames at 44.1 kHz give
    // exactly 48000 at 48 kHz, and 441000 give 480000 (single precision gives one frame more).
    const double newLengthExact = std::ceil ((double) mFileLength * (double) targetSampleRate / (double) mFileSampleRate);
    // Written as a negated comparison so that NaN is refused along with lengths too big for an
    // int; the current playback buffer then stays in use.
    if (! (newLengthExact <= (double) std::numeric_limits<int>::max()))
        return;

    const int newLength = (int) newLengthExact;
    const int numChannels = _getNumPlayedChannels();
    juce::AudioBuffer<float> resampled (numChannels, newLength);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // A new resampler for each channel keeps the filter history of one from leaking into the
        // next.
        resamp::Resampler24 resampler ((double) mFileSampleRate, (double) targetSampleRate, mFileLength);
        resampler.oneshot (mFileBuffer.getReadPointer (channel), mFileLength, resampled.getWritePointer (channel), newLength);
    }

    mResampledBuffer = std::move (resampled);
    // The pointers are taken after the move, from the member that now owns the samples, since the
    // local buffer ends with this call.
    _playFrom (mResampledBuffer, targetSampleRate, newLength);
}

// Only exact stereo plays two channels. For other counts channel 0 alone is resampled, and
// _playFrom points left and right at it.
int QRVInMemorySample::_getNumPlayedChannels() const noexcept
{
    return mNumChannels == 2 ? 2 : 1;
}

void QRVInMemorySample::_playFrom (const juce::AudioBuffer<float>& buffer, float sampleRate, int length) noexcept
{
    mSampleRate = sampleRate;
    mLength = length;
    mLeftReadPointer = buffer.getReadPointer (0);
    mRightReadPointer = buffer.getReadPointer (_getNumPlayedChannels() - 1);
}
