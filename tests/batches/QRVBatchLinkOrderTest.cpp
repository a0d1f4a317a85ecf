/*
 * Compares the constants that the build batches report with each other and, for class-level ones,
 * with the addresses seen from this translation unit. The first test hands all batches to a shared
 * helper; the second walks them against a table from name to address. The name is both lookup key
 * and coverage record, so a new class-level constant in a batch needs a row in that table.
 */
#include "processor/QRVProcessorProfiling.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/QRVBatchConstantTestHelpers.h"
#include "engine/graph/QRVAudioGraphManager.h"

// Runs in both link orders. What the order of the batches' initialisers may not change: each
// batch's own copies, equal across batches; class-level constants, one object whichever batch built
// it. The teardown side is checked by QRVBatchTeardownWitness when the executable exits.

TEST (QRVBatchLinkOrder, EveryBatchHoldsItsOwnEqualCopies)
{
    qrvExpectOwnEqualCopies (QRVBuildBatches::all());
}

TEST (QRVBatchLinkOrder, ClassLevelConstantsHaveOneAddressFromEveryBatch)
{
    const std::map<std::string, const void*> objects {
        { "QRVAudioGraphManager::CONNECTION_IDENTIFIER", &QRVAudioGraphManager::CONNECTION_IDENTIFIER },
        { "QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER", &QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER },
        { "QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER", &QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER },
        { "QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER", &QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER },
        { "QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER", &QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER },
        { "QRVSessionInfo::mSessionInfoChunkName", &QRVSessionInfo::mSessionInfoChunkName },
        { "QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY", &QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY },
        { "QRVProcessorSettings::INTERNAL_BLOCK_SIZE", &QRVProcessorSettings::INTERNAL_BLOCK_SIZE },
        { "QRVProcessorProfiling::PROCESSOR_PROFILING_ID", &QRVProcessorProfiling::PROCESSOR_PROFILING_ID },
    };

    // A set, so a constant reported by several batches counts once.
    std::set<std::string> seen;

    for (const auto* batch : QRVBuildBatches::all())
        for (const auto& constant : batch->getConstants())
            if (constant.isClassLevel)
            {
                seen.insert (constant.name);
                // at() throws for a name missing from the table, so an unlisted class-level
                // constant fails the test instead of slipping through.
                EXPECT_EQ (constant.getAddress(), objects.at (constant.name)) << constant.name;
            }

    // Each name in the set was found in the table, so equal sizes mean that each row was reported
    // by some batch. Without this, batches reporting no class-level constants would pass the loop
    // unchecked.
    EXPECT_EQ (seen.size(), objects.size());
    EXPECT_EQ (QRVAudioGraphManager::CONNECTION_IDENTIFIER, juce::Identifier ("Connection"));
    EXPECT_EQ (QRVSessionInfo::mSessionInfoChunkName, "SessionInfo");
}
