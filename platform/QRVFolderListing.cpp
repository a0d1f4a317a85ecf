#include "platform/QRVFolderListing.h"

#include "platform/QRVJuceTextHelpers.h"

#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace
{
    struct Request
    {
        juce::String wildcard;
        int whatToFind = 0;
        bool recursive = false;
        juce::Array<juce::File> found;
        int leftOut = 0;
        std::set<std::pair<dev_t, ino_t>> visited;
    };

    void _listInto (Request& request, const juce::File& folder)
    {
        const auto folderPath = folder.getFullPathName();
        const auto path = folderPath.toStdString();
        const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";

        // Each folder once: a link to a folder above it would otherwise list the tree again and again.
        struct stat identity {};
        if (stat (path.c_str(), &identity) != 0 || ! S_ISDIR (identity.st_mode)
            || ! request.visited.insert ({ identity.st_dev, identity.st_ino }).second)
            return;

        DIR* const directory = opendir (path.c_str());
        if (directory == nullptr)
            return;

        const bool ignoreHidden = (request.whatToFind & juce::File::ignoreHiddenFiles) != 0;
        const bool wantsFiles = (request.whatToFind & juce::File::findFiles) != 0;
        const bool wantsFolders = (request.whatToFind & juce::File::findDirectories) != 0;

        while (const auto* entry = readdir (directory))
        {
            // As JUCE does, every name of dots alone is passed over.
            const char* name = entry->d_name;
            if (std::strspn (name, ".") == std::strlen (name))
                continue;

            if (! QRVJuceTextHelpers::isSafeJuceText (name, std::strlen (name)))
            {
                ++request.leftOut;
                continue;
            }

            const auto fileName = juce::String::fromUTF8 (name);
            // Not getChildFile, which reads a name starting with "~" as the home folder.
            const auto child = juce::File::createFileWithoutCheckingPath (prefix + fileName);
            const bool hidden = fileName.startsWithChar ('.');
            if (hidden && ignoreHidden)
                continue;

            // As JUCE does: what a link leads to decides, and what cannot be reached is a file.
            struct stat info {};
            const bool isFolder = stat ((path + "/" + name).c_str(), &info) == 0 && S_ISDIR (info.st_mode);
            // JUCE matches a listing of one folder by the system's pattern match on the bytes,
            // ignoring case, and a listing of a tree by its own, minding case here.
            const bool matches = request.recursive
                                     ? fileName.matchesWildcard (request.wildcard, ! juce::File::areFileNamesCaseSensitive())
                                     : fnmatch (request.wildcard.toRawUTF8(), name, FNM_CASEFOLD) == 0;

            if (matches && (isFolder ? wantsFolders : wantsFiles))
                request.found.add (child);

            if (isFolder && request.recursive)
                _listInto (request, child);
        }

        closedir (directory);
    }
}

juce::Array<juce::File> QRVFolderListing::list (const juce::File& folder, bool recursive, const juce::String& wildcard,
                                                int whatToFind, int* numLeftOut)
{
    Request request;
    request.wildcard = wildcard;
    request.whatToFind = whatToFind;
    request.recursive = recursive;

    _listInto (request, folder);

    if (numLeftOut != nullptr)
        *numLeftOut += request.leftOut;
    return request.found;
}
