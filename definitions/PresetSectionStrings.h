#pragma once

#include <juce_core/juce_core.h>

/** Names of the sections of a preset, indexed by the preset section number. Entry 4 is also the
    type of the processing settings tree and entry 5 the type of the connections tree. */
inline const juce::StringArray PresetSectionStrings {
    "Node_Properties",
    "Processor_Group_States",
    "Processor_Group_Bank_States",
    "Parameters",
    "Global_Properties",
    "Connections"
};
