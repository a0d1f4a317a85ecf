/*
 * Checks the exact text of settings and parameter keys, the revision number and the locking of the
 * logger's file. The key tests compare constants with literal text, so a changed key fails here
 * even though code using the constant still compiles. The lock test needs a second thread, because
 * the owner of a recursive lock can enter it again at will.
 */
#include "core/helpers/QRVVersion.h"
#include "core/logging/QRVLogger.h"
#include "core/parameters/QRVParameterManager.h"
#include "core/settings/QRVProcessorSettings.h"
#include "definitions/PresetSectionStrings.h"
#include "definitions/QRVKeyTableTestHelpers.h"

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <thread>

namespace QRVCoreKeysTest
{
namespace
{

TEST (QRVProcessorSettings, KeysAreCamelCasePropertiesOfGlobalProperties)
{
    qrvExpectKeys ({ { QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, "OversamplingFactor" },
                     { QRVProcessorSettings::INTERNAL_BLOCK_SIZE, "InternalBlockSize" } });

    // The settings tree takes its type from the preset section of the same name.
    juce::ValueTree settings { juce::Identifier (PresetSectionStrings[4]) };
    // Written through the constant and read by literal text, so the value comes back only if both
    // name the same property.
    settings.setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, 5, nullptr);
    EXPECT_EQ ((int) settings.getProperty ("InternalBlockSize"), 5);
    EXPECT_EQ (settings.getType().toString(), "Global_Properties");
}

TEST (QRVParameterManager, ParameterTreeAttributes)
{
    qrvExpectKeys ({ { QRVParameterManager::unmapped_value_identifier, "unmapped_value" },
                     { QRVParameterManager::mapped_value_identifier, "mapped_value" } });
}

TEST (QRVVersion, RevisionNumber)
{
    EXPECT_EQ (QRVVersion::REVISION_NUMBER, "14");
    EXPECT_EQ ("1.4.0r" + QRVVersion::REVISION_NUMBER, "1.4.0r14");
}

TEST (QRVLogger, FileLockIsRecursiveAndSharedAcrossThreads)
{
    // Another logger (another instance) must wait while one holds the lock, however often the
    // holder has taken it.
    const juce::ScopedLock outer (QRVLogger::mFileLock);
    // Starts as true, so the final check passes only if the other thread ran and was refused.
    std::atomic<bool> otherGotIt { true };

    {
        const juce::ScopedLock inner (QRVLogger::mFileLock);

        std::thread other ([&] {
            // A blocking enter would deadlock here, as the holder of the lock is waiting in
            // join().
            otherGotIt = QRVLogger::mFileLock.tryEnter();
            if (otherGotIt)
                QRVLogger::mFileLock.exit();
        });
        // Joined inside the inner scope, so the attempt happens while the lock is held twice.
        other.join();
    }

    EXPECT_FALSE (otherGotIt);
}

} // namespace
} // namespace QRVCoreKeysTest
