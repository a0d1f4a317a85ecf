/*
 * Gives a new instance's settings tree its two starting values and names the host for usage events
 * from JUCE's own host detection.
 */
#include "core/settings/QRVProcessorSettings.h"

#include "definitions/PresetSectionStrings.h"

#include <juce_audio_processors/juce_audio_processors.h>

QRVProcessorSettings::QRVProcessorSettings (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface),
      mSettingsTree (juce::Identifier (PresetSectionStrings[4]))
{
    mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, defaultOversamplingFactor, nullptr);
    mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, defaultInternalBlockSizeIndex, nullptr);
}

juce::String QRVProcessorSettings::getHostTypeString() const
{
    const juce::PluginHostType host;
    if (host.type != juce::PluginHostType::UnknownHost)
        return host.getHostDescription();

    const auto hostApplication = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    // A host that JUCE can't identify still gets a telling name: an executable "foo.bin" gives
    // "Unknown - foo".
    return "Unknown - " + hostApplication.getFileNameWithoutExtension().trim();
}
