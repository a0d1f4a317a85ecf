#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The maker's scrambled WAV files (".va_wav", ".va_table"): read only, unscrambled on the fly
    (QRVCipherStreamInput) and decoded by the standard WAV reader. Keeps no mutable state: readers
    may be asked for from any thread. */
class QRVVarnelWavFormat : public juce::AudioFormat
{
public:
    QRVVarnelWavFormat();
    ~QRVVarnelWavFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;

    /** A reader of the unscrambled data, or null (see QRVVarnelFormatHelpers::createUnscrambledReader). */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** No writer: the system only reads these files. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues,
                                              int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;

private:
    juce::WavAudioFormat mWavFormat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVVarnelWavFormat)
};
