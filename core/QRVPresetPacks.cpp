/*
 * Keeps the locator and marks it as used.
 */
#include "core/QRVPresetPacks.h"

QRVPresetPacks::QRVPresetPacks (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    juce::ignoreUnused (mProcessorInterface);
}
