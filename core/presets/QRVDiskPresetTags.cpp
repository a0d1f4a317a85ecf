#include "core/presets/QRVDiskPresetTags.h"

#include "core/helpers/QRVXmlHelpers.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/settings/QRVFolderManager.h"

namespace
{
    const juce::String metaElementName { "Meta" };
    const juce::String tagsAttribute { "TAGS" };
    const juce::String missingTagsText { "ERROR" };
    const juce::String favoritesTag { "Favorites" };
}

QRVDiskPresetTags::QRVDiskPresetTags (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    for (const auto& folder : QRVFolderManager::getPresetFolders())
        _addFiles (QRVFolderManager::getPresetsForFolder (folder));
}

QRVDiskPresetTags::QRVDiskPresetTags (QRVProcessorInterface* processorInterface, const juce::Array<juce::File>& presetFiles)
    : mProcessorInterface (processorInterface)
{
    _addFiles (presetFiles);
}

juce::StringArray QRVDiskPresetTags::getTagsForFile (const juce::File& presetFile) const
{
    const auto found = mTags.find (presetFile);
    return found != mTags.end() ? found->second : juce::StringArray();
}

juce::StringArray QRVDiskPresetTags::readTags (const juce::File& presetFile, juce::String* refusal)
{
    juce::String error;
    const auto xml = QRVXmlHelpers::parseUntrusted (presetFile, error);
    if (xml == nullptr)
    {
        if (refusal != nullptr)
            *refusal = error;
        return {};
    }

    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (metaElementName))
            continue;

        juce::StringArray tags;
        for (const auto& piece : juce::StringArray::fromTokens (child->getStringAttribute (tagsAttribute, missingTagsText), ";", ""))
        {
            const auto tag = piece.trim();
            if (tag.isNotEmpty() && ! tag.equalsIgnoreCase (favoritesTag))
                tags.add (tag.toUpperCase());
        }
        return tags;
    }

    return {};
}

void QRVDiskPresetTags::_addFiles (const juce::Array<juce::File>& presetFiles)
{
    for (const auto& file : presetFiles)
    {
        juce::String refusal;
        mTags[file] = readTags (file, &refusal);

        if (refusal.isNotEmpty())
            QRVCoreLogSeam::write (mProcessorInterface, 3, "The preset " + file.getFullPathName() + " gives no tags: " + refusal);
    }
}
