#include "platform/QRVFileAccessHelpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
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
/** One read into bytes from filled on, an interrupted one retried: the bytes it gave (0 at the
    file's end), or -1 with `error` saying why. */
ssize_t _readInto (int fd, std::string& bytes, std::size_t filled, std::string& error)
{
    for (;;)
    {
        const auto got = read (fd, bytes.data() + filled, bytes.size() - filled);
        if (got >= 0)
            return got;
        if (errno != EINTR)
        {
            error = "reading it failed (" + std::string (std::strerror (errno)) + ")";
            return -1;
        }
    }
}

/** Reads the opened file (of `size` bytes when it was opened) into `content`: with wholeOnly, all
    of it, or refuses it when it holds more than maximumBytes (read up to one byte past the limit,
    so that a file growing while it is read is caught); otherwise at most its first maximumBytes.
    A file that shrinks while it is read gives what it holds. */
bool _readFrom (int fd, std::size_t size, std::size_t maximumBytes, bool wholeOnly, std::string& content, std::string& error)
{
    const std::size_t most = wholeOnly ? maximumBytes + 1 : maximumBytes;
    std::string bytes (std::min (most, wholeOnly ? std::min (size, maximumBytes) + 1 : size), '\0');
    std::size_t filled = 0;

    while (filled < most)
    {
        if (filled == bytes.size())
            bytes.resize (std::min (most, std::max<std::size_t> (bytes.size() * 2, 4096)));

        const auto got = _readInto (fd, bytes, filled, error);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += (std::size_t) got;
    }

    if (wholeOnly && filled > maximumBytes)
    {
        error = _tooLarge (maximumBytes);
        return false;
    }

    bytes.resize (filled);
    content = std::move (bytes);
    return true;
}

/** Writes every byte: a write that the disk cuts short goes on with the rest, and the first one
    that can write nothing fails. */
bool _writeAll (int fd, const void* data, std::size_t size, std::string& error)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            error = "writing it failed (" + std::string (std::strerror (written < 0 ? errno : ENOSPC)) + ")";
            return false;
        }
        bytes += written;
        size -= (std::size_t) written;
    }
    return true;
}

/** Writes the bytes into the opened file, flushes it to the disk when asked, and closes it. */
bool _writeAndClose (int fd, const void* data, std::size_t size, bool flushToDisk, std::string& error)
{
    struct stat info {};
    bool ok = fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    if (! ok)
        error = _describeFileType (info.st_mode);

    ok = ok && _writeAll (fd, data, size, error);

    if (ok && flushToDisk && fsync (fd) != 0)
    {
        error = "flushing it to the disk failed (" + std::string (std::strerror (errno)) + ")";
        ok = false;
    }

    if (close (fd) != 0 && ok)
    {
        error = "closing it failed (" + std::string (std::strerror (errno)) + ")";
        ok = false;
    }
    return ok;
}

/** The start of the target's name that the name of a file beside it takes: all of it when the
    suffix still fits in a name (NAME_MAX bytes), else as much as does, cut where a character
    starts. A target whose name is near the limit is still a name the disk takes. */
std::string _siblingNameStem (const std::string& name)
{
    // "." + stem + "." + a process id (up to 7 digits) + "-" + a counter (up to 10) + ".saving"
    constexpr std::size_t suffixBytes = 1 + 1 + 7 + 1 + 10 + 7;
    constexpr std::size_t maximumStemBytes = NAME_MAX - suffixBytes;
    if (name.size() <= maximumStemBytes)
        return name;

    std::size_t length = maximumStemBytes;
    while (length > 0 && (static_cast<unsigned char> (name[length]) & 0xc0) == 0x80)
        --length;
    return name.substr (0, length);
}

/** Creates a file of this writer's own beside the target, "." + the target's name (its start,
    when long) + a suffix that no other writer of this process or another one uses at the same
    time (O_EXCL makes sure). */
int _createSiblingFile (const std::string& target, std::string& created, std::string& error)
{
    static std::atomic<unsigned> counter { 0 };

    const auto slash = target.find_last_of ('/');
    const auto folder = slash == std::string::npos ? std::string() : target.substr (0, slash + 1);
    const auto name = _siblingNameStem (slash == std::string::npos ? target : target.substr (slash + 1));

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        created = folder + "." + name + "." + std::to_string (getpid()) + "-" + std::to_string (counter++) + ".saving";
        const int fd = open (created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd >= 0 || errno != EEXIST)
        {
            if (fd < 0)
                error = "a file beside it cannot be created (" + std::string (std::strerror (errno)) + ")";
            return fd;
        }
    }
    error = "a file beside it cannot be created (every name is taken)";
    return -1;
}

/** Writes the bytes, each one checked, into a new file of this writer's own beside the target,
    named in `created`, flushed to the disk when asked. On failure nothing is left beside the target. */
bool _writeSiblingFile (const std::string& target, const void* data, std::size_t size, bool flushToDisk, std::string& created, std::string& error)
{
    if (target.empty() || target.back() == '/')
    {
        error = "it has no name";
        return false;
    }

    const int fd = _createSiblingFile (target, created, error);
    if (fd < 0)
        return false;

    if (_writeAndClose (fd, data, size, flushToDisk, error))
        return true;

    unlink (created.c_str());
    return false;
}
}

namespace
{
/** The path that a symbolic link at the path leads to, through a chain of links (a relative one
    read from its own folder), or the path itself where no link lies there. A replacement renamed
    onto a link would replace the link itself: a user who made a stored file a link to another
    found a plain file there after the next save, and the file it led to as it was. A chain that
    never ends (a loop) gives the path itself. */
std::string _followLinks (const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info {};
        if (lstat (current.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        std::string target (PATH_MAX, '\0');
        const auto length = readlink (current.c_str(), target.data(), target.size());
        if (length <= 0 || (std::size_t) length >= target.size())
            return path;
        target.resize ((std::size_t) length);

        const auto slash = current.find_last_of ('/');
        current = target.front() == '/' || slash == std::string::npos ? target : current.substr (0, slash + 1) + target;
    }
    return path;
}
}

namespace
{
/** How long a writer or a cut waits for the other's lock on a shared file: far longer than a cut
    of a log takes, short enough that a process stopped while it holds the lock (in a debugger)
    holds no other process up for long. */
constexpr int sharedFileLockWaitMs = 2000;

enum class FileLock { taken, busy, unavailable };

/** Takes the lock (LOCK_SH or LOCK_EX) on the descriptor, waiting at most sharedFileLockWaitMs
    for another holder: busy when another held it all that time, unavailable when it never can
    be taken (a file system without locks, or one whose locks want other access than the
    descriptor's, as a network one may). */
FileLock _lockFile (int fd, int operation)
{
    for (int waited = 0;; ++waited)
    {
        if (flock (fd, operation | LOCK_NB) == 0)
            return FileLock::taken;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return FileLock::unavailable;
        if (waited >= sharedFileLockWaitMs)
            return FileLock::busy;
        usleep (1000);
    }
}

/** Whether the descriptor's file is still the one at the path (a cut renames another over it). */
bool _isStillAt (int fd, const std::string& path)
{
    struct stat opened {}, named {};
    return fstat (fd, &opened) == 0 && stat (path.c_str(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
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

bool QRVFileAccessHelpers::appendToFile (const std::string& path, const void* data, std::size_t size, std::string& error)
{
    for (int attempt = 0;; ++attempt)
    {
        // O_NONBLOCK: a pipe at the path fails to open rather than waiting for a reader; the type
        // of what opened is checked before anything is written.
        const int fd = path.empty() ? -1 : open (path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
        if (fd < 0)
        {
            error = "it cannot be opened (" + std::string (std::strerror (path.empty() ? ENOENT : errno)) + ")";
            return false;
        }

        // Held until the descriptor closes: a cut (keepFileTail) waits for this write, and a
        // write that waited for a cut goes to the file the cut left, not to the one it replaced.
        // Without the lock (none to be had, or a cut that holds it too long) it writes as it is.
        if (_lockFile (fd, LOCK_SH) != FileLock::taken || _isStillAt (fd, path) || attempt >= 100)
            return _writeAndClose (fd, data, size, false, error);
        close (fd);
    }
}

bool QRVFileAccessHelpers::keepFileTail (const std::string& path, std::size_t maximumBytes, std::size_t keepBytes, std::string& error)
{
    // Only a regular file is opened at all (a device may act when opened), and it is opened to
    // write too, though nothing is written through it: some network file systems lock a file
    // exclusively only for a descriptor that may write.
    struct stat named {};
    if (! path.empty() && stat (path.c_str(), &named) == 0 && ! S_ISREG (named.st_mode))
    {
        error = _describeFileType (named.st_mode);
        return false;
    }
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    Descriptor file { path.empty() ? -1 : open (path.c_str(), O_RDWR | flags) };
    if (file.fd < 0 && ! path.empty())
        file.fd = open (path.c_str(), O_RDONLY | flags);
    if (file.fd < 0)
    {
        error = "it cannot be opened (" + std::string (std::strerror (path.empty() ? ENOENT : errno)) + ")";
        return false;
    }

    // With the lock no write is under way or can start: the size read is the file's last. Where
    // the file system has no locks it is cut all the same, as the writers write without them.
    struct stat info {};
    const auto lock = _lockFile (file.fd, LOCK_EX);
    if (lock == FileLock::busy || ! _isStillAt (file.fd, path))
    {
        error = "it is being written or cut elsewhere";
        return false;
    }
    if (fstat (file.fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = _describeFileType (info.st_mode);
        return false;
    }
    if ((std::size_t) info.st_size <= maximumBytes)
        return false;

    std::string tail (std::min (keepBytes, (std::size_t) info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < tail.size())
    {
        const auto got = pread (file.fd, tail.data() + filled, tail.size() - filled, (off_t) ((std::size_t) info.st_size - tail.size() + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            error = "reading it failed (" + std::string (std::strerror (got < 0 ? errno : EIO)) + ")";
            return false;
        }
        filled += (std::size_t) got;
    }

    // Renamed over it while the lock is still held on the file it replaces.
    std::string temporary;
    if (! _writeSiblingFile (path, tail.data(), tail.size(), false, temporary, error))
        return false;
    if (std::rename (temporary.c_str(), path.c_str()) == 0)
        return true;

    error = "it cannot be replaced (" + std::string (std::strerror (errno)) + ")";
    unlink (temporary.c_str());
    return false;
}

bool QRVFileAccessHelpers::replaceFileWithBytes (const std::string& target, const void* data, std::size_t size, std::string& error, bool flushToDisk)
{
    const auto replaced = _followLinks (target);
    std::string temporary;
    if (! _writeSiblingFile (replaced, data, size, flushToDisk, temporary, error))
        return false;

    if (std::rename (temporary.c_str(), replaced.c_str()) == 0)
        return true;

    error = "it cannot be replaced (" + std::string (std::strerror (errno)) + ")";
    unlink (temporary.c_str());
    return false;
}

bool QRVFileAccessHelpers::placeFileWithBytesIfAbsent (const std::string& target, const void* data, std::size_t size, std::string& error, bool flushToDisk)
{
    std::string temporary;
    if (! _writeSiblingFile (target, data, size, flushToDisk, temporary, error))
        return false;

    const bool placed = placeFileIfAbsent (temporary, target);
    if (! placed)
    {
        error = errno == EEXIST ? "a file of that name is there already" : "it cannot be placed (" + std::string (std::strerror (errno)) + ")";
        unlink (temporary.c_str());
    }
    return placed;
}

bool QRVFileAccessHelpers::readRegularFile (const std::string& path, std::size_t maximumBytes, std::string& content, std::string& error)
{
    std::size_t size = 0;
    Descriptor file { _openRegularFile (path, maximumBytes, size, error) };
    return file.fd >= 0 && _readFrom (file.fd, size, maximumBytes, true, content, error);
}

bool QRVFileAccessHelpers::readRegularFileStart (const std::string& path, std::size_t maximumBytes, std::string& content, std::string& error)
{
    std::size_t size = 0;
    Descriptor file { _openRegularFile (path, std::numeric_limits<std::size_t>::max(), size, error) };
    return file.fd >= 0 && _readFrom (file.fd, size, maximumBytes, false, content, error);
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
