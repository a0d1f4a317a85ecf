#pragma once

#include "engine/graph/VarnelAudioProcessorGraph.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <random>
#include <vector>

/** Drives a graph the way a host does: a long stereo signal and MIDI notes cut into host blocks of
    fixed or random sizes, with the output and the MIDI that comes back stitched together again in
    absolute sample positions. */
namespace QRVGraphTest
{
    using Signal = std::vector<std::vector<float>>;

    /** A note that entered or left the graph at an absolute sample position. */
    struct TimedNote
    {
        int position = 0;
        int noteNumber = 0;

        bool operator== (const TimedNote& other) const { return position == other.position && noteNumber == other.noteNumber; }
        bool operator< (const TimedNote& other) const
        {
            return position != other.position ? position < other.position : noteNumber < other.noteNumber;
        }
    };

    struct Rendered
    {
        Signal audio;
        std::vector<TimedNote> notes;
    };

    /** Two channels of independent uniform noise in [-1, 1]. */
    inline Signal makeNoise (int numSamples, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        Signal signal (2, std::vector<float> ((size_t) numSamples));

        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = noise (random);

        return signal;
    }

    /** Host block sizes that add up to numSamples: all maxBlock, or random in 1..maxBlock. */
    inline std::vector<int> makeBlockSizes (int numSamples, int maxBlock, bool random, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_int_distribution<int> size (1, maxBlock);
        std::vector<int> sizes;

        for (int done = 0; done < numSamples;)
        {
            const int next = std::min (random ? size (generator) : maxBlock, numSamples - done);
            sizes.push_back (next);
            done += next;
        }

        return sizes;
    }

    /** Runs the whole signal through the graph in the given host blocks. */
    inline Rendered render (juce::AudioProcessor& graph, const Signal& input, const std::vector<int>& blockSizes,
                            const std::vector<TimedNote>& notesIn = {})
    {
        const int numChannels = (int) input.size();
        const int largestBlock = *std::max_element (blockSizes.begin(), blockSizes.end());

        juce::AudioBuffer<float> buffer (numChannels, largestBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        Rendered rendered;
        rendered.audio.assign ((size_t) numChannels, {});

        int start = 0;
        for (const int size : blockSizes)
        {
            buffer.setSize (numChannels, size, false, false, true);

            for (int channel = 0; channel < numChannels; ++channel)
                buffer.copyFrom (channel, 0, input[(size_t) channel].data() + start, size);

            midi.clear();
            for (const auto& note : notesIn)
                if (note.position >= start && note.position < start + size)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note.noteNumber, (juce::uint8) 100), note.position - start);

            graph.processBlock (buffer, midi);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto* data = buffer.getReadPointer (channel);
                rendered.audio[(size_t) channel].insert (rendered.audio[(size_t) channel].end(), data, data + size);
            }

            for (const auto metadata : midi)
                rendered.notes.push_back ({ start + metadata.samplePosition, metadata.getMessage().getNoteNumber() });

            start += size;
        }

        std::sort (rendered.notes.begin(), rendered.notes.end());
        return rendered;
    }
}
