#pragma once

#include "definitions/PresetSectionStrings.h"

/** The sections of a preset document's "App_State"; each section element is named after its
    entry of PresetSectionStrings. */
enum class PresetSection : int
{
    NodeProperties = 0,
    ProcessorGroupStates = 1,
    ProcessorGroupBankStates = 2,
    Parameters = 3,
    GlobalProperties = 4,
    Connections = 5
};

/** The section's element name; empty for a value outside the table. */
inline juce::String getPresetSectionName (PresetSection section)
{
    const auto index = int (section);
    return juce::isPositiveAndBelow (index, PresetSectionStrings.size()) ? PresetSectionStrings[index] : juce::String();
}
