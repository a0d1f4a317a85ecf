#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** The sample at which an impulse comes out of the processor, after its output has settled: the
    latency it really has, to hold against the one it reports. Runs blocks of the given size. */
inline int qrvMeasureImpulseLatency (juce::AudioProcessor& processor, int blockSize)
{
    constexpr int settle = 16384;
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < settle + 8192; start += blockSize)
    {
        buffer.clear();
        if (settle >= start && settle < start + blockSize)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, settle - start, 1.0f);
        processor.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    const auto peak = std::max_element (output.begin() + settle, output.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (int) std::distance (output.begin(), peak) - settle;
}
