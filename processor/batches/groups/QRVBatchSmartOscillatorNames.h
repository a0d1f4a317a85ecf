/*
 * Holds two lists of oscillator option names, the seven sub-oscillator shapes and the five
 * spectrum modes, and registers each with the batch.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** The smart sub-oscillator's wave shapes. */
    const juce::StringArray QRVSmartSubConfigStrings {
        "Smooth", "Soft Saw", "Soft Square", "Soft Multi", "Stacked Saw", "Stacked Square", "Stacked Multi"
    };

    /** The smart oscillator's spectrum modes. */
    const juce::StringArray QRVSmartOscSpectrumModeStrings { "Tilt", "Flat", "Even", "Odd", "Mix" };

    static inline void addSmartOscillatorNames (QRVBuildBatch& batch)
    {
        /* The lists stay separate entries, so an index has meaning only together with its list: 1
           is "Soft Saw" here and "Flat" below. */
        batch.add ("Smart oscillator names", "QRVSmartSubConfigStrings", QRVSmartSubConfigStrings);
        batch.add ("Smart oscillator names", "QRVSmartOscSpectrumModeStrings", QRVSmartOscSpectrumModeStrings);
    }
}
