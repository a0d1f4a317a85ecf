/*
 * Holds the revision number as text and adds it to a build batch under its qualified name.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVVersion
    {
        /** The build's revision. */
        const juce::String REVISION_NUMBER { "14" };
    }

    static inline void addVersion (QRVBuildBatch& batch)
    {
        batch.add ("Version", "QRVVersion::REVISION_NUMBER", QRVVersion::REVISION_NUMBER);
    }
}
