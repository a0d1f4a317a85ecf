#pragma once

#include <string>

/** Existence and permission checks on paths, adding the owner's write access, and replacing a file in
    one step (access, stat, chmod, rename). */
namespace QRVFileAccessHelpers
{
    bool exists (const std::string& path);
    bool isDirectory (const std::string& path);
    /** Whether this process may read the path (for a folder: list it). */
    bool canRead (const std::string& path);
    /** Whether this process may write the path (for a folder: create and remove entries in it). */
    bool canWrite (const std::string& path);
    /** Whether this process may both read and write the path. */
    bool canReadAndWrite (const std::string& path);

    /** Adds write access for the owner only (S_IWUSR), keeping every other bit; folders also get the
        owner's search bit so their entries stay reachable. Returns whether the path is writable now. */
    bool addOwnerWriteAccess (const std::string& path);

    /** Renames source to target in one step (rename): the target holds either its old content or
        the source's, never neither. Both must lie on the same file system; a folder at the target
        is not replaced. Returns whether the rename happened. */
    bool replaceFile (const std::string& source, const std::string& target);

    /** Gives source's file the target's name only when nothing has that name yet (a hard link,
        then the source's name removed): an existing target is never replaced, not even by a
        writer that made it a moment earlier. Same file system. Returns whether the target is now
        the source's file; on false the source is left as it was. */
    bool placeFileIfAbsent (const std::string& source, const std::string& target);
}
