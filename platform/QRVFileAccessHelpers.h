#pragma once

#include <cstddef>
#include <string>

/** Existence and permission checks on paths, adding the owner's write access, writing a file whole
    and replacing a file in one step (access, stat, chmod, write, rename), and reading a stored file
    whole with a size limit, or only its start. */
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

    /** Reads the whole file at the path into `content`, which is left as it was unless the read
        succeeds. Only a regular file (a symbolic link to one is followed) of at most `maximumBytes`
        is read: a folder, device, pipe or socket is refused before it is opened and again on the
        opened descriptor (so a path swapped in between is refused too, and a pipe cannot hold the
        caller), as is a file larger than the limit or one that grows past it while it is read.
        So the call takes the time of reading at most `maximumBytes` from a local disk. On refusal
        `error` says why in a few words ("it is not a regular file", ...). Any thread. */
    bool readRegularFile (const std::string& path, std::size_t maximumBytes, std::string& content, std::string& error);

    /** Reads at most the first `maximumBytes` of the file at the path into `content`, whatever
        the file's size; the same file types are refused as by readRegularFile, in the same way,
        so that neither a pipe nor a device can hold the caller. `content` is left as it was on
        refusal, and `error` says why. Any thread. */
    bool readRegularFileStart (const std::string& path, std::size_t maximumBytes, std::string& content, std::string& error);

    /** Whether readRegularFile would read the path: a regular file of at most `maximumBytes` that
        opens and gives its first byte. Otherwise `error` says why. A writer checks this before it
        replaces a stored file, so that what a reader refused is left as it is. Any thread. */
    bool isReadableRegularFile (const std::string& path, std::size_t maximumBytes, std::string& error);

    /** Appends the bytes at the end of the file at the path (created when missing) with O_APPEND,
        so that writers in other processes neither write over them nor mix with them (each write
        lands whole at the end), each one checked (a write that a full disk cuts short is a
        failure, not a shorter file). Only a regular file is written, and a pipe at the path is
        refused without waiting. A cut of the file (keepFileTail) in any thread or process never
        drops the bytes: the write waits for it (boundedly) and then goes to the file it left. On
        failure `error` says why.
        Any thread. */
    bool appendToFile (const std::string& path, const void* data, std::size_t size, std::string& error);

    /** Cuts the file at the path to its last `keepBytes` when it holds more than `maximumBytes`:
        the tail is written beside it and renamed over it, while a lock keeps every appendToFile
        of any thread or process waiting, so that no byte appended meanwhile is lost. Returns
        whether the file was cut; false with an empty `error` when it was small enough, else
        `error` says why (a cut that waited too long for the writers is left for another time).
        Any thread. */
    bool keepFileTail (const std::string& path, std::size_t maximumBytes, std::size_t keepBytes, std::string& error);

    /** Writes the bytes to a new hidden file beside the target, each one checked as by
        appendToFile, and renames it over the target: the target holds either its old content
        or all the new one, never part of it, whatever stops the write (a full disk, a crash).
        The new file's name is this writer's own, so writers in other threads and processes never
        write into it. Where the target is a symbolic link (or a chain of them), the file it leads
        to is replaced, by a new file beside that one, and the link stays. It is flushed to the
        disk before the rename only when asked, so that the new content also outlives a power cut
        (a caller that saves often may not want that). On failure the target is left as it was,
        nothing is left beside it, and `error` says why. Any thread. */
    bool replaceFileWithBytes (const std::string& target, const void* data, std::size_t size, std::string& error,
                               bool flushToDisk = false);

    /** Writes the bytes to a new hidden file beside the target of this writer's own, each one
        checked as by appendToFile, and gives it the target's name only when nothing has that
        name yet (as placeFileIfAbsent): an existing target is never replaced. Flushed to the disk
        first only when asked. Returns whether the target is now the new file; on false nothing is left
        beside it, and `error` says why. Any thread. */
    bool placeFileWithBytesIfAbsent (const std::string& target, const void* data, std::size_t size, std::string& error,
                                     bool flushToDisk = false);

    /** Gives source's file the target's name only when nothing has that name yet (a hard link,
        then the source's name removed): an existing target is never replaced, not even by a
        writer that made it a moment earlier. Same file system. Returns whether the target is now
        the source's file; on false the source is left as it was. */
    bool placeFileIfAbsent (const std::string& source, const std::string& target);
}
