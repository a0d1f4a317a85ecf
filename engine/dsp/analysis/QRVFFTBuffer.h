#pragma once

#include "engine/dsp/QRVAlignedAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Multi-channel float storage for in-place transforms: every channel starts on a 64-byte
    boundary (its stride is the size rounded up to a multiple of 64 floats), and an
    juce::AudioBuffer view refers to the channels without owning them.

    Only the constructor allocates. */
class QRVFFTBuffer
{
public:
    /** Zeroed storage of numChannels x numSamples (both at least 0). Throws std::bad_alloc when
        the storage cannot be had. */
    QRVFFTBuffer (int numChannels, int numSamples);

    int getSize() const noexcept        { return mSize; }
    int getNumChannels() const noexcept { return mNumChannels; }

    /** The 64-byte aligned start of a channel. */
    float* getChannel (int channel) noexcept;
    const float* getChannel (int channel) const noexcept;

    /** The view over the channels; it owns nothing. */
    juce::AudioBuffer<float>& getAudio() noexcept { return mAudio; }

    /** Sets every sample of every channel to 0. */
    void clear() noexcept;

    static constexpr int channelAlignmentInFloats = 64;

private:
    int _stride() const noexcept;

    int mSize;
    int mNumChannels;
    juce::AudioBuffer<float> mAudio;
    QRVAlignedVector<float, 64> mStorage;

    QRVFFTBuffer (const QRVFFTBuffer&) = delete;
    QRVFFTBuffer& operator= (const QRVFFTBuffer&) = delete;
};
