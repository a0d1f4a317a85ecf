/*
 * Keeps all channels in one zeroed block, spaced by a padded stride, with an audio view pointing
 * into it.
 */
#include "engine/dsp/analysis/QRVFFTBuffer.h"

#include <algorithm>

QRVFFTBuffer::QRVFFTBuffer (int numChannels, int numSamples)
    : mSize (std::max (0, numSamples)),
      mNumChannels (std::max (0, numChannels))
{
    // Must precede the getChannel calls below: the view keeps these addresses, so the storage must
    // not be reallocated later.
    mStorage.assign (static_cast<size_t> (_stride()) * static_cast<size_t> (mNumChannels), 0.0f);

    juce::HeapBlock<float*> channels (std::max (1, mNumChannels));
    for (int channel = 0; channel < mNumChannels; ++channel)
        channels[channel] = getChannel (channel);

    // The view copies the pointer list, so the local array can go.
    mAudio.setDataToReferTo (channels.get(), mNumChannels, mSize);
}

float* QRVFFTBuffer::getChannel (int channel) noexcept
{
    jassert (channel >= 0 && channel < mNumChannels);
    return mStorage.data() + static_cast<size_t> (_stride()) * static_cast<size_t> (channel);
}

const float* QRVFFTBuffer::getChannel (int channel) const noexcept
{
    jassert (channel >= 0 && channel < mNumChannels);
    return mStorage.data() + static_cast<size_t> (_stride()) * static_cast<size_t> (channel);
}

void QRVFFTBuffer::clear() noexcept
{
    std::fill (mStorage.begin(), mStorage.end(), 0.0f);
}

int QRVFFTBuffer::_stride() const noexcept
{
    // Integer division rounds up: 100 samples give 163 / 64 * 64 = 128, while 64 stays 64 and 0
    // stays 0.
    return (mSize + channelAlignmentInFloats - 1) / channelAlignmentInFloats * channelAlignmentInFloats;
}
