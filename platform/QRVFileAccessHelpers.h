#pragma once

#include <string>

/** Existence and permission checks on paths, and adding the owner's write access (access, stat, chmod). */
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
}
