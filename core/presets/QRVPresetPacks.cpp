/*
 * Constructs the pack object, which merely keeps the processor interface.
 */
#include "core/presets/QRVPresetPacks.h"

QRVPresetPacks::QRVPresetPacks (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    // Counts as a use of the member, which avoids unused-field warnings.
    juce::ignoreUnused (mProcessorInterface);
}
