#include "platform/QRVFileAccessHelpers.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

bool QRVFileAccessHelpers::exists (const std::string& path)
{
    struct stat info {};
    return ! path.empty() && stat (path.c_str(), &info) == 0;
}

bool QRVFileAccessHelpers::isDirectory (const std::string& path)
{
    struct stat info {};
    return ! path.empty() && stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool QRVFileAccessHelpers::canRead (const std::string& path)
{
    const int mode = isDirectory (path) ? (R_OK | X_OK) : R_OK;
    return ! path.empty() && access (path.c_str(), mode) == 0;
}

bool QRVFileAccessHelpers::canWrite (const std::string& path)
{
    const int mode = isDirectory (path) ? (W_OK | X_OK) : W_OK;
    return ! path.empty() && access (path.c_str(), mode) == 0;
}

bool QRVFileAccessHelpers::canReadAndWrite (const std::string& path)
{
    return canRead (path) && canWrite (path);
}

bool QRVFileAccessHelpers::addOwnerWriteAccess (const std::string& path)
{
    struct stat info {};
    if (path.empty() || stat (path.c_str(), &info) != 0)
        return false;

    mode_t mode = info.st_mode | S_IWUSR;
    if (S_ISDIR (info.st_mode))
        mode |= S_IXUSR;

    if (chmod (path.c_str(), mode & 07777) != 0)
        return false;
    return canWrite (path);
}

bool QRVFileAccessHelpers::placeFileIfAbsent (const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty() || link (source.c_str(), target.c_str()) != 0)
        return false;

    unlink (source.c_str());
    return true;
}

bool QRVFileAccessHelpers::replaceFile (const std::string& source, const std::string& target)
{
    return ! source.empty() && ! target.empty() && std::rename (source.c_str(), target.c_str()) == 0;
}
