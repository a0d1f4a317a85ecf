#pragma once

#include <juce_core/juce_core.h>

/** The element of the saved plug-in state that records which preset file the instance was using,
    and its attributes. */
inline const juce::String session_meta_xml_tag { "session_preset_meta" };
/** Attribute: full path of the preset file. */
inline const juce::String session_meta_file_path { "preset_file_path" };
/** Attribute: pack of the preset. */
inline const juce::String session_meta_file_pack { "preset_file_pack" };
/** Attribute: name of the preset. */
inline const juce::String session_meta_file_name { "preset_file_name" };
/** Attribute: unique id of the preset. */
inline const juce::String session_meta_file_uid { "preset_file_uid" };
