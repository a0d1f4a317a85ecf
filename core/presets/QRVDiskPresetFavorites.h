#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** The user's favourite preset files, read once from the file "Favorites" of the application
    folder: absolute paths separated by ";". Nothing in this system writes that file. */
class QRVDiskPresetFavorites
{
public:
    /** Reads "Favorites" of the application folder. */
    explicit QRVDiskPresetFavorites (QRVProcessorInterface* processorInterface);
    /** Reads the given favourites file; a missing file gives no favourites. */
    QRVDiskPresetFavorites (QRVProcessorInterface* processorInterface, const juce::File& favoritesFile);

    const juce::Array<juce::File>& getFavoriteFiles() const noexcept { return mFavoriteFiles; }

    /** The files named in the text. Pieces that are not absolute paths are dropped: they name no
        file (and juce::File refuses them). Only the first maximumPieces pieces are looked at;
        `numPiecesLeft`, when given, is set to how many more the text holds. */
    static juce::Array<juce::File> parseFavorites (const juce::String& text, int* numPiecesLeft = nullptr);

    inline static const juce::String favoritesFileName { "Favorites" };

    /** The most pieces of the file read, far more favourites than a preset library holds. The
        file may be as large as any stored document: made of nothing but "/;", it would otherwise
        give each instance millions of files, hundreds of megabytes and seconds to build them. */
    static constexpr int maximumPieces = 10000;

private:
    QRVProcessorInterface* const mProcessorInterface;
    juce::Array<juce::File> mFavoriteFiles;

    JUCE_DECLARE_NON_COPYABLE (QRVDiskPresetFavorites)
};
