#include "core/presets/QRVDiskPresetFavorites.h"

#include "core/settings/QRVFolderManager.h"

QRVDiskPresetFavorites::QRVDiskPresetFavorites (QRVProcessorInterface* processorInterface)
    : QRVDiskPresetFavorites (processorInterface, QRVFolderManager::getAppFolder().getChildFile (favoritesFileName))
{
}

QRVDiskPresetFavorites::QRVDiskPresetFavorites (QRVProcessorInterface* processorInterface, const juce::File& favoritesFile)
    : mProcessorInterface (processorInterface)
{
    juce::ignoreUnused (mProcessorInterface);

    if (favoritesFile.existsAsFile())
        mFavoriteFiles = parseFavorites (favoritesFile.loadFileAsString());
}

juce::Array<juce::File> QRVDiskPresetFavorites::parseFavorites (const juce::String& text)
{
    juce::Array<juce::File> files;

    for (const auto& piece : juce::StringArray::fromTokens (text, ";", ""))
    {
        const auto path = piece.trim();
        if (juce::File::isAbsolutePath (path))
            files.add (juce::File (path));
    }

    return files;
}
