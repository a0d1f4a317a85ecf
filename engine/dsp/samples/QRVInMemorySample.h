#pragma once

#include "engine/dsp/samples/QRVSampleBase.h"

/** An audio file decoded whole into memory as 32-bit floats, playable at any sample rate: the
    decoded data stays as the file gives it, and resampleInternal converts it offline, once per
    change of rate, into a second buffer that playback then reads. Every conversion starts from the
    file's own data, so changing the rate back and forth loses nothing.

    Playback reads the left and right read pointers and the length, and only while isLoaded()
    holds and the length is above 0. A mono file plays its channel on both sides; a file with more
    than two channels plays its first channel on both sides.

    No lock: load and resample on a non-audio thread while no one plays the sample (the test-sample
    player builds a new object and swaps it in under the processor's callback lock). */
class QRVInMemorySample final : public QRVSampleBase
{
public:
    explicit QRVInMemorySample (QRVGlobalFormatManager* formatManager) noexcept;
    ~QRVInMemorySample();

    /** Converts the file's data to `targetSampleRate` Hz and plays that from now on; the length
        becomes ceil(file length × target rate ÷ file rate) frames. Only the played channels are
        converted. Does nothing when the sample is not loaded or empty, already runs at that rate,
        or the target is not a finite value above 0 or would give more frames than 32 bits hold.

        Allocates the converted buffer; the resampler works in bounded blocks however long the
        sample. */
    void resampleInternal (float targetSampleRate);

    /** The left channel at the current rate; null before the first load. */
    const float* getLeftReadPointer() const noexcept { return mLeftReadPointer; }
    /** The right channel at the current rate (the left one unless the file is stereo). */
    const float* getRightReadPointer() const noexcept { return mRightReadPointer; }

    /** The file's own rate and length, which every conversion starts from. */
    float getFileSampleRate() const noexcept { return mFileSampleRate; }
    int getFileLength() const noexcept { return mFileLength; }

private:
    void readerInitialized() override;

    /** 2 for a stereo file, else 1: the channels playback reads. */
    int _getNumPlayedChannels() const noexcept;
    void _playFrom (const juce::AudioBuffer<float>& buffer, float sampleRate, int length) noexcept;

    juce::AudioBuffer<float> mFileBuffer;
    float mFileSampleRate = 0.0f;
    int mFileLength = 0;

    juce::AudioBuffer<float> mResampledBuffer;

    const float* mLeftReadPointer = nullptr;
    const float* mRightReadPointer = nullptr;
};
