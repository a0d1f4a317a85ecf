/*
 * Defines the waveform names in index order and adds the whole list to a build batch as one entry.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVGeneratorShapes
    {
        /** The waveform generator's shapes, by shape index. */
        const juce::StringArray QRVWaveformStrings {
            "SINE", "SAW", "SQUARE", "RAMP SQUARE", "TRIANGLE", "PULSE WIDTH", "PULSE CUT", "PULSE STACK",
            "SAW STACK", "SAW TRIANGLE SQUARE", "SAW SQUARE SINE", "SAW SINE SQUARE", "SAW PULSE",
            "BASIC JUMBLE", "POWER SINE", "POWER TRIANGLE", "ASYMMETRIC POWER SINE", "POWER SINE DRIFT",
            "ROTO SINE", "SKEW SINE", "DUAL SKEW SINE", "LAYERED SAW", "LAYERED SQUARE", "SERIES SINE",
            "SERIES SINC", "SERIES SAW", "SERIES SQUARE", "SERIES TRIANGLE", "ASYMMETRIC SINE SERIES",
            "FORMANT SCAN", "FORMANT IMPULSE", "SOFT CLIP SINE", "SOFT CLIP SAW", "FOLDED SINE",
            "HALF WAVE SINE", "SINE PINCH", "SINC PINCH", "HYPER SAW", "HYPER SQUARE", "HYPER PULSE",
            "CHAIN SAW", "CHAIN SQUARE"
        };
    }

    /* A name's place in the list is its shape index, from 0 for "SINE" to 41 for "CHAIN SQUARE",
       so inserting a name in the middle shifts the index of those after it. */
    static inline void addWaveformShapes (QRVBuildBatch& batch)
    {
        /* The key is a string literal, so renaming the array leaves the entry's key unchanged. */
        batch.add ("Waveform shapes", "QRVGeneratorShapes::QRVWaveformStrings", QRVGeneratorShapes::QRVWaveformStrings);
    }
}
