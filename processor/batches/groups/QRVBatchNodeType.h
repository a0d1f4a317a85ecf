/*
 * Holds the list of node type names, here a single one, and registers it with the batch.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVNodeDefines
    {
        const juce::StringArray NodeTypeString { "QRVTiravoNode" };
    }

    static inline void addNodeType (QRVBuildBatch& batch)
    {
        batch.add ("Node type", "QRVNodeDefines::NodeTypeString", QRVNodeDefines::NodeTypeString);
    }
}
