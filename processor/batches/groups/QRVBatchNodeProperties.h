#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** Properties that every processor node's state tree may carry. */
    const std::vector<juce::Identifier> QRVNodeBasePropertyIdentifiers { "Bypassed", "SubPresetName" };

    static inline void addNodeProperties (QRVBuildBatch& batch)
    {
        batch.add ("Node properties", "QRVNodeBasePropertyIdentifiers", QRVNodeBasePropertyIdentifiers);
    }
}
