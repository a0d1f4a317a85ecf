#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVMatchingHelpers
    {
        /** How a search text is matched against a name. */
        const juce::StringArray MatchingModeNames { "Exact", "Starts With", "Contains", "Ends With", "Fuzzy" };
    }

    static inline void addMatchingModes (QRVBuildBatch& batch)
    {
        batch.add ("Matching modes", "QRVMatchingHelpers::MatchingModeNames", QRVMatchingHelpers::MatchingModeNames);
    }
}
