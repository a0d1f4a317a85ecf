#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A one-second mono ring that a node may keep for a reader on another thread: the audio thread
    writes and publishes its write index atomically. */
struct QRVCircularBuffer
{
    /** Sizes the ring to one second at the rate (reallocating only when the size changes), clears
        it and starts writing at 0. Called by the node's preparation. */
    void prepare (double sampleRate)
    {
        mCapacity = juce::jmax (1, (int) sampleRate);
        mNumChannels = 1;
        mWriteIndex.exchange (0);
        mReadIndex = 0;

        if (mBuffer.getNumChannels() != mNumChannels || mBuffer.getNumSamples() != mCapacity)
            mBuffer.setSize (mNumChannels, mCapacity);

        mBuffer.clear();
    }

    int mCapacity = 0;
    int mNumChannels = 0;
    std::atomic<int> mWriteIndex { 0 };
    int mReadIndex = 0;
    juce::AudioBuffer<float> mBuffer;
};
