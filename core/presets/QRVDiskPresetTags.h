#pragma once

#include <juce_core/juce_core.h>
#include <map>

class QRVProcessorInterface;

/** The tags of every preset file, read once from the files' "Meta" elements. */
class QRVDiskPresetTags
{
public:
    /** Orders files by their full path, case-sensitively: two presets whose paths differ only in
        case are two files on Linux file systems and keep two entries. */
    struct PathOrder
    {
        bool operator() (const juce::File& a, const juce::File& b) const
        {
            return a.getFullPathName().compare (b.getFullPathName()) < 0;
        }
    };

    using TagMap = std::map<juce::File, juce::StringArray, PathOrder>;

    /** Reads the tags of every file of every preset folder of the folder manager. */
    explicit QRVDiskPresetTags (QRVProcessorInterface* processorInterface);
    /** Reads the tags of the given files. */
    QRVDiskPresetTags (QRVProcessorInterface* processorInterface, const juce::Array<juce::File>& presetFiles);

    const TagMap& getTagMap() const noexcept { return mTags; }
    /** The file's tags; empty for a file that is not in the map. */
    juce::StringArray getTagsForFile (const juce::File& presetFile) const;

    /** A preset file's tags: attribute "TAGS" of its first "Meta" element (name compared ignoring
        case), split at ";", upper-cased, without "FAVORITES" and empty pieces. "Meta" without
        "TAGS" gives "ERROR"; a file that does not parse or has no "Meta" gives no tags, and a file
        that is refused unparsed (nested too deep, unreadable, not XML) puts the reason in
        `refusal` when one is given. Only the first maximumTagPieces pieces are looked at;
        `numPiecesLeft`, when given, is set to how many more the list holds. */
    static juce::StringArray readTags (const juce::File& presetFile, juce::String* refusal = nullptr, int* numPiecesLeft = nullptr);

    /** The most pieces of one preset's tag list read, far more tags than a preset carries. A
        preset may be as large as any stored document: a list of nothing but "a;" would otherwise
        give every new instance millions of tags per file, hundreds of megabytes and seconds. */
    static constexpr int maximumTagPieces = 1000;

private:
    void _addFiles (const juce::Array<juce::File>& presetFiles);
    /** The tags of a "TAGS" list, at most maximumTagPieces pieces of it. */
    static juce::StringArray _splitTags (const juce::String& list, int* numPiecesLeft);

    QRVProcessorInterface* const mProcessorInterface;
    TagMap mTags;

    JUCE_DECLARE_NON_COPYABLE (QRVDiskPresetTags)
};
