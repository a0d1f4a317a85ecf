/*
 * Defines the waveshaper's curve names, with "OFF" at index 0, and adds them to a build batch as
 * one entry.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** The waveshaper's curves, "OFF" first. */
    const juce::StringArray WaveshapingModeStrings { "OFF", "GLUE CLIP", "HARD CLIP", "SOFT CLIP", "SINE FOLD" };

    static inline void addWaveshapingModes (QRVBuildBatch& batch)
    {
        batch.add ("Waveshaping modes", "WaveshapingModeStrings", WaveshapingModeStrings);
    }
}
