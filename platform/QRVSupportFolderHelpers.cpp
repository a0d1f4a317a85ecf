/*
 * Works out folder paths from the environment and the user database, without creating or checking
 * them. The support root is built on the data home, which falls back to the home folder; an empty
 * string passes up that chain when no location is found.
 */
#include "platform/QRVSupportFolderHelpers.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
    std::string _homeFolder()
    {
        if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
            return home;
        // The entry lives in storage the C library may reuse, so its text is copied out at once.
        if (const passwd* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
            return entry->pw_dir;
        return {};
    }

    std::string _withoutTrailingSlash (std::string path)
    {
        // Stopping at one character keeps the root: "/data//" becomes "/data", "///" becomes "/".
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
}

std::string QRVSupportFolderHelpers::getDataHome()
{
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/')
        return _withoutTrailingSlash (dataHome);

    const auto home = _homeFolder();
    if (home.empty())
        return {};
    return _withoutTrailingSlash (home) + "/.local/share";
}

std::string QRVSupportFolderHelpers::getSupportFolderRoot()
{
    const auto dataHome = getDataHome();
    return dataHome.empty() ? std::string() : dataHome + "/Varnel";
}
