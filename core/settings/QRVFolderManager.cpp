/*
 * Works out where the application keeps its files, creates those folders on demand, and tells what
 * lies in them and whether a file there can be written. The folder getters build on one another
 * through _child and val, so asking for a group's user folder creates the whole chain above it as
 * well. When there is no support folder, an invalid file travels down that chain instead of a path
 * at the file-system root. Listings pass through listFolder, which logs what was left out, and the
 * getters built on it sort by file name.
 */
#include "core/settings/QRVFolderManager.h"

#include "core/helpers/QRVVersion.h"
#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLogLevel.h"
#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVFolderListing.h"
#include "platform/QRVSupportFolderHelpers.h"

#include <climits>
#include <cstdlib>

namespace
{
    // Indexed by the value of ReadWriteErrorReason in _logReadWriteError, so a reason added or
    // moved there needs the same change here.
    const char* const readWriteErrorTexts[] { "DOES NOT EXIST OR IS NOT DIRECTORY",
                                              "MISSING READ ACCESS",
                                              "MISSING WRITE ACCESS",
                                              "FAILED TO ADD WRITE ACCESS" };

    std::string _path (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    /** The child of a folder, or an invalid file when the folder itself is invalid: juce would
        otherwise resolve a child of the empty path against the file-system root. */
    juce::File _child (const juce::File& folder, const juce::String& name)
    {
        return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile (name);
    }

    /** The real path (symbolic links and ".." resolved) of an existing file; empty when it has none. */
    juce::String _realPath (const juce::File& file)
    {
        char resolved[PATH_MAX] {};
        if (file.getFullPathName().isEmpty() || ::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
            return {};
        return juce::String::fromUTF8 (resolved);
    }

    /** "1.4.0": digits separated by single dots, no empty part, so it can only name one folder. */
    bool _isDottedNumber (const juce::String& version)
    {
        if (version.isEmpty() || ! version.containsOnly ("0123456789."))
            return false;
        // Digits and dots leave no room for a separator, and the leading-dot test also stops "."
        // and "..", so the name cannot lead out of the updates folder. "1.4.0" passes; ".4", "4."
        // and "1..4" do not.
        return ! version.startsWithChar ('.') && ! version.endsWithChar ('.') && ! version.contains ("..");
    }

    juce::Array<juce::File> _sortedByName (juce::Array<juce::File> files)
    {
        if (files.size() > 1)
        {
            QRVFileNameComparator comparator;
            files.sort (comparator);
        }
        return files;
    }

    juce::Array<juce::File> _subFolders (const juce::File& folder)
    {
        if (! folder.isDirectory())
            return {};

        return _sortedByName (QRVFolderManager::listFolder (folder, false, "*", juce::File::findDirectories));
    }
}

//==============================================================================
juce::File QRVFolderManager::getRootFolder()
{
    const auto root = QRVSupportFolderHelpers::getSupportFolderRoot();
    // The invalid file returned here makes the getters below return invalid files too, without
    // creating anything.
    if (root.empty())
    {
        QRVLogger::writeToLogStatic ("NO SUPPORT FOLDER: neither XDG_DATA_HOME nor HOME names a folder", QRVLogLevel::Error);
        return {};
    }
    return val (juce::File (root), true);
}

juce::File QRVFolderManager::getAppFolder()
{
    return val (_child (getRootFolder(), QRVVersion::PRODUCT_NAME), true);
}

juce::File QRVFolderManager::getPresetsFolder()
{
    return val (_child (getAppFolder(), "Presets"), true);
}

juce::File QRVFolderManager::getUpdatesFolder()
{
    return val (_child (getAppFolder(), "Updates"), true);
}

juce::File QRVFolderManager::getUpdateChangelog (const juce::String& version)
{
    if (! _isDottedNumber (version))
    {
        QRVLogger::writeToLogStatic ("Refused the change log of a version that is not a dotted number: \"" + version + "\"",
                                     QRVLogLevel::Error);
        return {};
    }
    // Only the updates folder is created on the way. The version's folder and the file may be
    // missing, so the caller has to check before reading.
    return _child (_child (getUpdatesFolder(), version), "Changelog.txt");
}

juce::File QRVFolderManager::getSubPresetsRootFolder()
{
    return val (_child (getAppFolder(), "SubPresets"), true);
}

juce::File QRVFolderManager::getSubPresetsFolder (const juce::String& groupName)
{
    // Listing a group's folders comes through here as well, so merely asking about a new group
    // name creates its folder.
    return val (_child (getSubPresetsRootFolder(), groupName), true);
}

juce::File QRVFolderManager::getUserSubPresetsFolder (const juce::String& groupName)
{
    return val (_child (getSubPresetsFolder (groupName), "User"), true);
}

bool QRVFolderManager::isInsideAppFolderWithoutLinks (const juce::File& file)
{
    const auto app = getAppFolder();
    if (app.getFullPathName().isEmpty() || ! file.isAChildOf (app))
        return false;

    // Climbs from the file to the application folder and stops before testing that folder itself,
    // so a link at or above it does not count. The loop is sure to end because isAChildOf has
    // shown that app is among the parents. That test goes by the text of the path, which is why
    // "." and ".." are refused on the way.
    for (auto step = file; step != app; step = step.getParentDirectory())
        if (step.isSymbolicLink() || step.getFileName() == "." || step.getFileName() == "..")
            return false;
    return true;
}

juce::File QRVFolderManager::val (const juce::File& folder, bool createIfMissing)
{
    const bool exists = folder.getFullPathName().isNotEmpty() && QRVFileAccessHelpers::exists (_path (folder));

    // createDirectory also makes missing parents. A failure is only logged and the path is
    // returned regardless, so a caller cannot conclude from a non-empty path that the folder
    // exists.
    if (! exists && createIfMissing && folder.getFullPathName().isNotEmpty())
        if (const auto result = folder.createDirectory(); result.failed())
            QRVLogger::writeToLogStatic ("FAILED TO CREATE FOLDER: " + folder.getFullPathName() + " (" + result.getErrorMessage() + ")",
                                         QRVLogLevel::Error);
    return folder;
}

//==============================================================================
bool QRVFolderManager::verifyReadWriteAccess (const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    const auto parentPath = _path (parent);
    const auto filePath = _path (file);

    // A path that is empty has no parent either: both count as missing.
    if (file.getFullPathName().isEmpty() || ! QRVFileAccessHelpers::isDirectory (parentPath))
    {
        _logReadWriteError (parent, ReadWriteErrorReason::DoesNotExistOrIsNotDirectory, true);
        return false;
    }

    // Missing read access is final, for the folder as for the file; only write access is added
    // below.
    if (! QRVFileAccessHelpers::canRead (parentPath))
    {
        _logReadWriteError (parent, ReadWriteErrorReason::MissingReadAccess, true);
        return false;
    }

    if (! QRVFileAccessHelpers::canWrite (parentPath))
    {
        _logReadWriteError (parent, ReadWriteErrorReason::MissingWriteAccess, true);

        // The order of the two tests matters: outside the support root the second one is not
        // reached, so permissions of folders elsewhere stay untouched. When access was added, the
        // checks go on with the file itself.
        if (! _isInsideSupportRoot (parent) || ! QRVFileAccessHelpers::addOwnerWriteAccess (parentPath))
        {
            _logReadWriteError (parent, ReadWriteErrorReason::FailedToAddWriteAccess, true);
            return false;
        }
    }

    // A file still to be created needs no more than its folder's access, which is settled by now.
    if (! QRVFileAccessHelpers::exists (filePath))
        return true;

    if (! QRVFileAccessHelpers::canRead (filePath))
    {
        _logReadWriteError (file, ReadWriteErrorReason::MissingReadAccess, false);
        return false;
    }

    if (! QRVFileAccessHelpers::canWrite (filePath))
    {
        _logReadWriteError (file, ReadWriteErrorReason::MissingWriteAccess, false);

        // The same rule as for the folder, with the file's own real path deciding whether its
        // permissions may be changed.
        if (! _isInsideSupportRoot (file) || ! QRVFileAccessHelpers::addOwnerWriteAccess (filePath))
        {
            _logReadWriteError (file, ReadWriteErrorReason::FailedToAddWriteAccess, false);
            return false;
        }
    }

    return true;
}

void QRVFolderManager::_logReadWriteError (const juce::File& file, ReadWriteErrorReason reason, bool isParent)
{
    const auto text = juce::String (isParent ? "PARENT " : "") + readWriteErrorTexts[(int) reason] + ": " + file.getFullPathName();
    // Missing write access is only a warning because it may still be put right. When that does not
    // work, a second line with the failed attempt follows as an error.
    QRVLogger::writeToLogStatic (text, reason == ReadWriteErrorReason::MissingWriteAccess ? QRVLogLevel::Warn : QRVLogLevel::Error);
}

bool QRVFolderManager::_isInsideSupportRoot (const juce::File& file)
{
    // Compared by real paths, so that neither a symbolic link nor ".." inside the root lets a
    // permission change escape it.
    const auto root = _realPath (juce::File (QRVSupportFolderHelpers::getSupportFolderRoot()));
    const auto path = _realPath (file);

    // A path that cannot be resolved counts as outside, so its permissions are left alone.
    if (root.isEmpty() || path.isEmpty())
        return false;
    // The added slash keeps a sibling with a longer name out: without it, /home/data-old would
    // pass as lying inside /home/data.
    return path == root || path.startsWith (root + "/");
}

//==============================================================================
juce::Array<juce::File> QRVFolderManager::getPresetFolders()
{
    return _subFolders (getPresetsFolder());
}

juce::Array<juce::File> QRVFolderManager::getSubPresetFolders (const juce::String& groupName)
{
    return _subFolders (getSubPresetsFolder (groupName));
}

juce::Array<juce::File> QRVFolderManager::getPresetsForFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    // Takes files at any depth and sorts them by name alone, so files from different sub-folders
    // are mixed: B/Air.xml comes before A/Zoo.xml.
    return _sortedByName (listFolder (folder, true, "*.xml", juce::File::findFiles));
}

juce::Array<juce::File> QRVFolderManager::listFolder (const juce::File& folder, bool recursive, const juce::String& wildcard,
                                                      int whatToFind)
{
    int leftOut = 0;
    // Entries left out do not make the listing fail: they are counted through the pointer and the
    // rest is returned. Nothing is sorted here; callers that need an order sort for themselves.
    auto entries = QRVFolderListing::list (folder, recursive, wildcard, whatToFind, &leftOut);

    if (leftOut > 0)
        QRVLogger::writeToLogStatic ("Left out " + juce::String (leftOut) + " entries whose names cannot be read safely. path="
                                         + folder.getFullPathName(),
                                     QRVLogLevel::Warn);
    return entries;
}

juce::String QRVFolderManager::findForbiddenCharacters (const juce::String& fileName)
{
    static const juce::StringArray forbidden_characters { "<", ">", ":", "\"", "/", "\\", "|", "?", "*" };

    juce::String found;
    // Gives each character found once, in the order of the list: "a*b?c*.xml" gives "?*". An empty
    // result means none was found. Pass a bare file name, since a whole path would be reported for
    // its separators.
    for (const auto& character : forbidden_characters)
        if (fileName.contains (character))
            found << character;
    return found;
}

//==============================================================================
int QRVFileNameComparator::compareElements (const juce::File& first, const juce::File& second)
{
    // Natural order compares runs of digits as numbers, so "Pad 2" comes before "Pad 10", and
    // false makes it ignore case. The folder is not looked at, so files of the same name in
    // different folders compare as equal.
    return first.getFileName().compareNatural (second.getFileName(), false);
}
