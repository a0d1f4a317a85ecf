#pragma once

#include "core/settings/QRVFolderManager.h"

#include <juce_data_structures/juce_data_structures.h>

/** Stores `factor` as the editor's scale in the plug-in's machine-wide settings file in the test's
    data home; returns whether it was written. Store it before the instance is made, which reads it
    then: a running instance saves its whole settings tree whenever a start-up job records
    something (an update check's end), so a file edited meanwhile could be written over. */
inline bool qrvStoreEditorScale (double factor)
{
    const auto file = QRVFolderManager::getAppFolder().getChildFile ("global.settings");
    auto settings = file.existsAsFile() ? juce::XmlDocument::parse (file) : nullptr;
    if (settings == nullptr)
        settings = std::make_unique<juce::XmlElement> ("GLOBAL_INFO");
    settings->setAttribute ("EDITOR_SCALE_FACTOR", factor);
    return settings->writeTo (file);
}
