#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVModMatrixHelpers
    {
        /** Shown where a matrix cell has no modulation connection: three ASCII hyphens. */
        const juce::String NO_CONNECTION_STRING { "---" };
    }

    static inline void addModulationMatrix (QRVBuildBatch& batch)
    {
        batch.add ("Modulation matrix", "QRVModMatrixHelpers::NO_CONNECTION_STRING",
                   QRVModMatrixHelpers::NO_CONNECTION_STRING);
    }
}
