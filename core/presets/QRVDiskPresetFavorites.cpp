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
    if (! QRVXmlHelpers::readUntrustedText (favoritesFile, text, refusal))
    {
        QRVCoreLogSeam::write (mProcessorInterface, 3, "The favourites file " + favoritesFile.getFullPathName() + " is refused: " + refusal);
        return;
    }

    int numPiecesLeft = 0;
    mFavoriteFiles = parseFavorites (text, &numPiecesLeft);
    if (numPiecesLeft > 0)
        QRVCoreLogSeam::write (mProcessorInterface, 3, "The favourites file " + favoritesFile.getFullPathName() + " holds "
                                                           + juce::String (numPiecesLeft) + " pieces beyond the first "
                                                           + juce::String (maximumPieces) + "; they are not read");
}

juce::Array<juce::File> QRVDiskPresetFavorites::parseFavorites (const juce::String& text, int* numPiecesLeft)
{
    juce::Array<juce::File> files;
    int pieces = 0, left = 0;

    // Split by hand: a text of separators alone would make a string of every empty piece.
    for (auto start = text.getCharPointer();;)
    {
        auto end = start;
        while (! end.isEmpty() && *end != ';')
            ++end;

        if (pieces < maximumPieces)
        {
            const auto path = juce::String (start, end).trim();
            if (juce::File::isAbsolutePath (path))
                files.add (juce::File (path));
        }
        else
            ++left;
        ++pieces;

        if (end.isEmpty())
            break;
        start = end + 1;
    }

    if (numPiecesLeft != nullptr)
        *numPiecesLeft = left;
    return files;
}
