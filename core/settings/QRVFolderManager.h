#pragma once

#include <juce_core/juce_core.h>

/** Every place on disk where the plug-in keeps data, below the maker's support root
    ($XDG_DATA_HOME/Varnel):

        Varnel/                      getRootFolder()
            Tiravo/                  getAppFolder()
                global.settings      machine-wide settings
                Favorites            preset favourites
                Logs/Tiravo.log      the log
                Presets/<pack>/...   getPresetsFolder(), one folder per preset pack
                SubPresets/<group>/  getSubPresetsFolder (group), with "User" for the user's saves
                Updates/<version>/   getUpdatesFolder(), change log and installer per version

    Holds no state: every call recomputes its path and checks the disk again, and the getters
    create the folders they return (with every missing folder above). Any thread; no locks.
*/
class QRVFolderManager
{
public:
    QRVFolderManager() = delete;

    /** Why an access check failed; only used for log lines. */
    enum class ReadWriteErrorReason
    {
        DoesNotExistOrIsNotDirectory = 0,
        MissingReadAccess = 1,
        MissingWriteAccess = 2,
        FailedToAddWriteAccess = 3
    };

    //==============================================================================
    /** The maker's support root. Created when missing. */
    static juce::File getRootFolder();
    /** The root's child named after the product. Created when missing. */
    static juce::File getAppFolder();
    static juce::File getPresetsFolder();
    static juce::File getUpdatesFolder();
    /** "Updates"/version/"Changelog.txt". Creates "Updates" (and above) but neither the version's
        folder nor the file. The version must be a dotted number ("1.4.0"): anything else could name
        a path outside "Updates", so it gives an invalid file and an ERROR line. */
    static juce::File getUpdateChangelog (const juce::String& version);
    static juce::File getSubPresetsRootFolder();
    static juce::File getSubPresetsFolder (const juce::String& groupName);
    static juce::File getUserSubPresetsFolder (const juce::String& groupName);

    /** True when the file lies below the app folder and no folder or file on its way down from
        the app folder is a symbolic link or a "." or ".." step: what is deleted or written there
        stays the product's own. A missing tail counts, since it would be made in the product's
        folder; the app folder itself may be a link (a user who keeps it on another disk). */
    static bool isInsideAppFolderWithoutLinks (const juce::File& file);

    /** Returns the folder unchanged, first creating it (with its parents) when it does not exist
        and createIfMissing is set. A failed creation is logged; the path is returned all the same. */
    static juce::File val (const juce::File& folder, bool createIfMissing);

    //==============================================================================
    /** True when the file (or folder) can be read and written, or created when it does not exist.

        Checks the parent folder (exists, readable, writable), then the file itself when it exists.
        Where write access is missing, logs a WARN line and adds write access for the owner only;
        that is tried only on paths inside the support root, never elsewhere. Each failure writes
        one log line naming the reason and the path. */
    static bool verifyReadWriteAccess (const juce::File& file);

    //==============================================================================
    /** The entries of a folder, as juce::RangedDirectoryIterator (folder, recursive, wildcard,
        whatToFind) lists them, but leaving out (with one WARN line) any whose name a juce::String
        cannot hold safely (QRVFolderListing): every listing of the product's folders goes here. */
    static juce::Array<juce::File> listFolder (const juce::File& folder, bool recursive, const juce::String& wildcard, int whatToFind);

    /** The direct sub-folders of the "Presets" folder, in natural name order. */
    static juce::Array<juce::File> getPresetFolders();
    /** The direct sub-folders of a sub-preset group's folder, in natural name order. */
    static juce::Array<juce::File> getSubPresetFolders (const juce::String& groupName);
    /** Every ".xml" file below the folder at any depth, sorted by file name alone (natural order). */
    static juce::Array<juce::File> getPresetsForFolder (const juce::File& folder);

    /** The characters of < > : " / \ | ? * that occur in a preset name, each once, in that order;
        empty when the name is acceptable. */
    static juce::String findForbiddenCharacters (const juce::String& fileName);

private:
    static void _logReadWriteError (const juce::File& file, ReadWriteErrorReason reason, bool isParent);
    static bool _isInsideSupportRoot (const juce::File& file);
};

//==============================================================================
/** Orders files by name (the last path component) in natural order, ignoring case: "Preset 2"
    before "Preset 10", "preset 2" equal to "Preset 2". For juce::Array::sort. */
class QRVFileNameComparator
{
public:
    static int compareElements (const juce::File& first, const juce::File& second);
};
