#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** Names of the sections of a preset, indexed by the preset section number. */
    const juce::StringArray PresetSectionStrings {
        "Node_Properties",
        "Processor_Group_States",
        "Processor_Group_Bank_States",
        "Parameters",
        "Global_Properties",
        "Connections"
    };

    /** The element of the saved plug-in state that names the instance's preset file, and its
        attributes. */
    const juce::String session_meta_xml_tag { "session_preset_meta" };
    const juce::String session_meta_file_path { "preset_file_path" };
    const juce::String session_meta_file_pack { "preset_file_pack" };
    const juce::String session_meta_file_name { "preset_file_name" };
    const juce::String session_meta_file_uid { "preset_file_uid" };

    static inline void addPresetSections (QRVBuildBatch& batch)
    {
        batch.add ("Preset sections", "PresetSectionStrings", PresetSectionStrings);
        batch.add ("Preset sections", "session_meta_xml_tag", session_meta_xml_tag);
        batch.add ("Preset sections", "session_meta_file_path", session_meta_file_path);
        batch.add ("Preset sections", "session_meta_file_pack", session_meta_file_pack);
        batch.add ("Preset sections", "session_meta_file_name", session_meta_file_name);
        batch.add ("Preset sections", "session_meta_file_uid", session_meta_file_uid);
    }
}
