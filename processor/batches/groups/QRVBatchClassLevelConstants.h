#pragma once

#include "processor/QRVProcessorProfiling.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "processor/batches/QRVBuildBatch.h"
#include "engine/graph/QRVAudioGraphManager.h"

/** The class-level constants that batches carry: inline static members, one object each in the
    library, built under its guard by the first batch whose initialiser reaches it. A batch
    includes the class headers before anything else, in the order its guarded initialisers run,
    and lists the constants with these functions. */
namespace QRVBatchDefines
{
    static inline void addGraphIdentifiers (QRVBuildBatch& batch)
    {
        batch.addClassLevel ("QRVAudioGraphManager::CONNECTION_IDENTIFIER",
                             QRVAudioGraphManager::CONNECTION_IDENTIFIER);
        batch.addClassLevel ("QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER",
                             QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER);
        batch.addClassLevel ("QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER",
                             QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER);
        batch.addClassLevel ("QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER",
                             QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER);
        batch.addClassLevel ("QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER",
                             QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER);
    }

    /** A String, not an Identifier. */
    static inline void addSessionChunkName (QRVBuildBatch& batch)
    {
        batch.addClassLevel ("QRVSessionInfo::mSessionInfoChunkName", QRVSessionInfo::mSessionInfoChunkName);
    }

    static inline void addProcessorSettingsIdentifiers (QRVBuildBatch& batch)
    {
        batch.addClassLevel ("QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY",
                             QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY);
        batch.addClassLevel ("QRVProcessorSettings::INTERNAL_BLOCK_SIZE", QRVProcessorSettings::INTERNAL_BLOCK_SIZE);
    }

    static inline void addProfilingIdentifier (QRVBuildBatch& batch)
    {
        batch.addClassLevel ("QRVProcessorProfiling::PROCESSOR_PROFILING_ID",
                             QRVProcessorProfiling::PROCESSOR_PROFILING_ID);
    }
}
