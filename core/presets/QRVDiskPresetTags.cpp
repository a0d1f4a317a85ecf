/*
 * Builds a map from preset file to tag list while the object is constructed, and afterwards only
 * answers lookups from it. Both constructors hand file lists to _addFiles, which has readTags
 * parse each file and _splitTags cut its tag attribute into pieces. The static readers log nothing
 * themselves: they pass a refusal text and a count of unread pieces back through optional
 * pointers, and _addFiles turns these into log lines.
 */
#include "core/presets/QRVDiskPresetTags.h"

#include "core/helpers/QRVStringHelpers.h"

#include "core/helpers/QRVXmlHelpers.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/settings/QRVFolderManager.h"

namespace
{
    const juce::String metaElementName { "Meta" };
    const juce::String tagsAttribute { "TAGS" };
    // Goes through _splitTags like real text, so a missing attribute shows up as one ordinary tag,
    // while an attribute that is present but empty gives none.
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
    // find leaves the map as it is; operator[] would add an empty entry for each unknown file.
    return found != mTags.end() ? found->second : juce::StringArray();
}

juce::StringArray QRVDiskPresetTags::readTags (const juce::File& presetFile, juce::String* refusal, int* numPiecesLeft)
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

        // Returning from inside the loop means a second "Meta" is not consulted, even when the
        // first one lacks the attribute.
        return _splitTags (child->getStringAttribute (tagsAttribute, missingTagsText), numPiecesLeft);
    }

    return {};
}

void QRVDiskPresetTags::_addFiles (const juce::Array<juce::File>& presetFiles)
{
    for (const auto& file : presetFiles)
    {
        // Both are fresh for each file: readTags writes the refusal only on a failed parse and the
        // count only when it splits a list, so a value kept from the previous file would be logged
        // against this one.
        juce::String refusal;
        int numPiecesLeft = 0;
        // Stored even when empty, so a refused file still has an entry. A file listed twice is
        // read twice and the later result stands.
        mTags[file] = readTags (file, &refusal, &numPiecesLeft);

        if (refusal.isNotEmpty())
            QRVCoreLogSeam::write (mProcessorInterface, 3, "The preset " + file.getFullPathName() + " gives no tags: " + refusal);
        if (numPiecesLeft > 0)
            QRVCoreLogSeam::write (mProcessorInterface, 3, "The preset " + file.getFullPathName() + " holds " + juce::String (numPiecesLeft)
                                                               + " tag pieces beyond the first " + juce::String (maximumTagPieces)
                                                               + "; they are not read");
    }
}

juce::StringArray QRVDiskPresetTags::_splitTags (const juce::String& list, int* numPiecesLeft)
{
    juce::StringArray tags;
    // "Bass;;favorites;Lead" gives "BASS" and "LEAD". Repeated tags are not merged.
    const int left = QRVStringHelpers::forEachListPiece (list, maximumTagPieces, [&tags] (const juce::String& tag)
    {
        if (tag.isNotEmpty() && ! tag.equalsIgnoreCase (favoritesTag))
            tags.add (tag.toUpperCase());
    });

    if (numPiecesLeft != nullptr)
        *numPiecesLeft = left;
    return tags;
}
