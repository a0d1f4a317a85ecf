/*
 * Reads the list of favourite presets once, during construction, into mFavoriteFiles. The shorter
 * constructor picks the file in the app folder and hands over to the other, which reads the text
 * and passes it to parseFavorites. A missing or refused file leaves the list empty, while one with
 * too many pieces still gives those within the limit.
 */
#include "core/presets/QRVDiskPresetFavorites.h"

#include "core/helpers/QRVStringHelpers.h"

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
    // A missing file is not reported, unlike one that is refused.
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
    const int left = QRVStringHelpers::forEachListPiece (text, maximumPieces, [&files] (const juce::String& path)
    {
        // juce::File expects an absolute path, so other pieces are dropped silently. Whether the
        // file still exists is not tested here.
        if (juce::File::isAbsolutePath (path))
            files.add (juce::File (path));
    });

    if (numPiecesLeft != nullptr)
        *numPiecesLeft = left;
    return files;
}
