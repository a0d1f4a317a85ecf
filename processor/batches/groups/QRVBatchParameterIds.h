/*
 * Lists the parameter identifiers and registers them with the batch as one table.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    namespace QRVParameters
    {
        /** The host parameter identifiers in parameter-index order. */
        const juce::StringArray StringID {
            "QRVTiravoNode_Main_InputGain",
            "QRVTiravoNode_Main_OutputGain",
            "QRVTiravoNode_Main_WetDry",
            "QRVTiravoNode_Main_Morph",
            "QRVTiravoNode_Main_Offset",
            "QRVTiravoNode_Main_Pinch",
            "QRVTiravoNode_Main_Spread",
            "QRVTiravoNode_Main_Scale"
        };
    }

    static inline void addParameterIds (QRVBuildBatch& batch)
    {
        /* The position is the parameter index, from 0 for the input gain to 7 for the scale, so
           reordering the list gives existing indexes to different parameters. */
        batch.add ("Parameter ids", "QRVParameters::StringID", QRVParameters::StringID);
    }
}
