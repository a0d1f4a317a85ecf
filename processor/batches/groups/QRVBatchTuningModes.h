/*
 * Defines the tuning mode names and adds them to a build batch under the key
 * "QRVTuningModeStrings".
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** How an oscillator's pitch is set. */
    const juce::StringArray QRVTuningModeStrings { "Key", "Fixed", "Ratio", "Scale" };

    static inline void addTuningModes (QRVBuildBatch& batch)
    {
        batch.add ("Tuning modes", "QRVTuningModeStrings", QRVTuningModeStrings);
    }
}
