/*
 * Holds the worker-pool type names and registers them with the batch; a name's position is its
 * type index, so "Primary Action" is 0 and "Local File Manipulation" is 5.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** Names of the worker-pool types, by pool type index. */
    const juce::StringArray QRVThreadPoolTypeStrings {
        "Primary Action",
        "Primary Download",
        "Background Download",
        "Bulk Download Job",
        "Preset Content Download",
        "Local File Manipulation"
    };

    static inline void addPoolTypes (QRVBuildBatch& batch)
    {
        batch.add ("Pool types", "QRVThreadPoolTypeStrings", QRVThreadPoolTypeStrings);
    }
}
