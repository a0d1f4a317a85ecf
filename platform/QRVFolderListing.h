#pragma once

#include <juce_core/juce_core.h>

/** Listing a folder without JUCE's directory iterator, which cannot name every entry a disk may
    hold. A Linux file name is any bytes, and JUCE makes a juce::String of each as it lies; a name
    that a juce::String cannot hold safely (QRVJuceTextHelpers) makes every later copy of it write
    past its buffer. One such name in a folder the plug-in lists (a sub-preset pack, the support
    folder) would corrupt the host's memory. Here such names are left out and counted; any other
    name, valid UTF-8 or not (Latin-1 from an old archive), is listed as JUCE would list it.

    Any thread; nothing here keeps state. */
namespace QRVFolderListing
{
    /** The entries of a folder, in the order the disk lists them, as
        juce::RangedDirectoryIterator (folder, recursive, wildcard, whatToFind) gives them:
        whatToFind takes juce::File::findFiles, findDirectories and ignoreHiddenFiles; the
        wildcard (one pattern) is matched as JUCE matches it on this system; symbolic links are
        followed.
        Recursive listing descends into every sub-folder (hidden ones too, unless hidden entries
        are ignored), each folder once, so a link back up a tree ends there. Entries whose names
        a juce::String cannot hold are left out, and so are folders below them; `numLeftOut`, when
        given, is added their count. */
    juce::Array<juce::File> list (const juce::File& folder, bool recursive, const juce::String& wildcard, int whatToFind,
                                  int* numLeftOut = nullptr);
}
