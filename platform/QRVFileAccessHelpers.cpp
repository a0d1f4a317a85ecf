#include "platform/QRVFileAccessHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
    std::string _describeFileType (mode_t mode)
    {
        if (S_ISDIR (mode))  return "it is a folder, not a file";
        if (S_ISFIFO (mode)) return "it is a pipe, not a regular file";
        if (S_ISCHR (mode) || S_ISBLK (mode)) return "it is a device, not a regular file";
        if (S_ISSOCK (mode)) return "it is a socket, not a regular file";
        return "it is not a regular file";
    }

    std::string _tooLarge (std::size_t maximumBytes)
    {
        return "it is larger than " + std::to_string (maximumBytes) + " bytes";
    }

    /** Closes the descriptor when the read is over, whichever way it ends. */
    struct Descriptor
    {
        int fd;
        ~Descriptor() { if (fd >= 0) close (fd); }
    };
}

namespace
{
/** Opens the path for reading only when it is a regular file of at most `maximumBytes`, checked
    before it is opened and again on the descriptor. Returns the descriptor, or -1 with `error`
    saying why; `size` is the file's size when it opened. */
int _openRegularFile (const std::string& path, std::size_t maximumBytes, std::size_t& size, std::string& error)
{
    struct stat info {};
    if (path.empty() || stat (path.c_str(), &info) != 0)
    {
        error = "it does not exist or cannot be reached";
        return -1;
    }

    // Opening a device or a pipe may itself wait or act, so only a regular file is opened at all.
    if (! S_ISREG (info.st_mode))
    {
        error = _describeFileType (info.st_mode);
        return -1;
    }

    if ((std::size_t) info.st_size > maximumBytes)
    {
        error = _tooLarge (maximumBytes);
        return -1;
    }

    // O_NONBLOCK: should the path have become a pipe since the check, opening it does not wait
    // for a writer; the descriptor's own type is checked next.
    Descriptor file { open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) };
    if (file.fd < 0)
    {
        error = "it cannot be opened (" + std::string (std::strerror (errno)) + ")";
        return -1;
    }

    if (fstat (file.fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = _describeFileType (info.st_mode);
        return -1;
    }

    size = (std::size_t) info.st_size;
    const int fd = file.fd;
    file.fd = -1;
    return fd;
}
}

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

bool QRVFileAccessHelpers::readRegularFile (const std::string& path, std::size_t maximumBytes, std::string& content, std::string& error)
{
    std::size_t size = 0;
    Descriptor file { _openRegularFile (path, maximumBytes, size, error) };
    if (file.fd < 0)
        return false;

    // Read up to one byte past the limit, so that a file growing while it is read is caught.
    std::string bytes;
    bytes.resize (std::min (maximumBytes, size) + 1);
    std::size_t filled = 0;

    for (;;)
    {
        if (filled == bytes.size())
        {
            if (bytes.size() > maximumBytes)
            {
                error = _tooLarge (maximumBytes);
                return false;
            }
            bytes.resize (std::min (maximumBytes + 1, bytes.size() * 2));
        }

        const auto got = read (file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = "reading it failed (" + std::string (std::strerror (errno)) + ")";
            return false;
        }
        if (got == 0)
            break;
        filled += (std::size_t) got;
    }

    bytes.resize (filled);
    content = std::move (bytes);
    return true;
}

bool QRVFileAccessHelpers::readRegularFileStart (const std::string& path, std::size_t maximumBytes, std::string& content, std::string& error)
{
    std::size_t size = 0;
    Descriptor file { _openRegularFile (path, std::numeric_limits<std::size_t>::max(), size, error) };
    if (file.fd < 0)
        return false;

    std::string bytes (std::min (maximumBytes, size), '\0');
    std::size_t filled = 0;

    // A file that grows while it is read gives no more than asked; one that shrinks, what it holds.
    while (filled < maximumBytes)
    {
        if (filled == bytes.size())
            bytes.resize (std::min (maximumBytes, std::max<std::size_t> (bytes.size() * 2, 4096)));

        const auto got = read (file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = "reading it failed (" + std::string (std::strerror (errno)) + ")";
            return false;
        }
        if (got == 0)
            break;
        filled += (std::size_t) got;
    }

    bytes.resize (filled);
    content = std::move (bytes);
    return true;
}

bool QRVFileAccessHelpers::isReadableRegularFile (const std::string& path, std::size_t maximumBytes, std::string& error)
{
    std::size_t size = 0;
    Descriptor file { _openRegularFile (path, maximumBytes, size, error) };
    if (file.fd < 0)
        return false;

    char first = 0;
    ssize_t got = 0;
    while ((got = read (file.fd, &first, 1)) < 0 && errno == EINTR) {}
    if (got < 0)
    {
        error = "reading it failed (" + std::string (std::strerror (errno)) + ")";
        return false;
    }
    return true;
}
