#pragma once

// Real WAV files for the sample tests, written with JUCE's own WAV writer.

#include "engine/dsp/samples/QRVCipherStreamInput.h"

#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace QRVWavTestFiles
{
    /** One vector of samples per channel, all of one length. */
    using Channels = std::vector<std::vector<float>>;

    /** Writes the channels as a WAV file: 32 bits are stored as floats, so the values come back
        exactly; fewer bits as integers. Returns whether the file was written. */
    inline bool write (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample = 32)
    {
        if (! file.deleteFile())
            return false;

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (stream->failedToOpen())
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels.size(), bitsPerSample, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now

        std::vector<const float*> pointers;
        for (const auto& channel : channels)
            pointers.push_back (channel.data());

        const int length = channels.empty() ? 0 : (int) channels.front().size();
        return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), length);
    }

    /** As write, then every byte scrambled as the maker's sample formats store them. */
    inline bool writeScrambled (const juce::File& file, const Channels& channels, double sampleRate)
    {
        if (! write (file, channels, sampleRate))
            return false;

        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return false;

        QRVCipherStreamInput::applyCipher (data.getData(), data.getSize());
        return file.replaceWithData (data.getData(), data.getSize());
    }

    /** sin (2 pi f n / rate + phase) for n = 0 .. length-1, computed in double. */
    inline std::vector<float> sine (int length, double frequency, double sampleRate, double phase = 0.0)
    {
        std::vector<float> samples ((size_t) length);
        for (int n = 0; n < length; ++n)
            samples[(size_t) n] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate + phase);
        return samples;
    }

    /** Distinct values that a 32-bit float file stores exactly: offset + n / 4096. */
    inline std::vector<float> ramp (int length, float offset = 0.0f)
    {
        std::vector<float> samples ((size_t) length);
        for (int n = 0; n < length; ++n)
            samples[(size_t) n] = offset + (float) n / 4096.0f;
        return samples;
    }
}
