#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** What the wave slicer reads and writes in slice names: plain ASCII note names ("#" and a
        lower-case "b", not the sharp and flat glyphs of the shared note tables), the letters a
        note name may start with, and the digits. */
    namespace QRVWaveSlicer_Helpers
    {
        const juce::StringArray SHARP_NOTE_STRINGS { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const juce::StringArray FLAT_NOTE_STRINGS { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
        const juce::String NOTE_LETTERS { "abcdefgABCDEFG" };
        const juce::String NUMBERS { "1234567890" };
    }

    static inline void addWaveSlicerNames (QRVBuildBatch& batch)
    {
        batch.add ("Wave slicer names", "QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS", QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS);
        batch.add ("Wave slicer names", "QRVWaveSlicer_Helpers::FLAT_NOTE_STRINGS", QRVWaveSlicer_Helpers::FLAT_NOTE_STRINGS);
        batch.add ("Wave slicer names", "QRVWaveSlicer_Helpers::NOTE_LETTERS", QRVWaveSlicer_Helpers::NOTE_LETTERS);
        batch.add ("Wave slicer names", "QRVWaveSlicer_Helpers::NUMBERS", QRVWaveSlicer_Helpers::NUMBERS);
    }
}
