#include "core/presets/QRVDiskPresetFavorites.h"

#include "core/helpers/QRVXmlHelpers.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/settings/QRVFolderManager.h"

QRVDiskPresetFavorites::QRVDiskPresetFavorites (QRVProcessorInterface* processorInterface)
    : QRVDiskPresetFavorites (processorInterface, QRVFolderManager::getAppFolder().getChildFile (favoritesFileName))
{
}

QRVDiskPresetFavorites::QRVDiskPresetFavorites (QRVProcessorInterface* processorInterface, const juce::File& favoritesFile)
    : mProcessorInterface (processorInterface)
{
    if (! favoritesFile.exists())
        return;

    juce::String text, refusal;
    if (QRVXmlHelpers::readUntrustedText (favoritesFile, text, refusal))
        mFavoriteFiles = parseFavorites (text);
    else
        QRVCoreLogSeam::write (mProcessorInterface, 3, "The favourites file " + favoritesFile.getFullPathName() + " is refused: " + refusal);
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
