#pragma once

#include <string>

/** Showing a file or folder to the user in the desktop's file manager, launched with argument
    lists (QRVProcessLaunchHelpers), never through a shell. */
namespace QRVFileManagerHelpers
{
    /** Shows the path in the file manager: first the freedesktop file-manager service over D-Bus
        ("ShowItems", which selects the file in its folder), else xdg-open on the folder (a file's
        own folder, a folder itself). The path must be absolute and exist.

        True only when one of them really accepted it (D-Bus answered, or xdg-open succeeded or
        is still running after its short wait). Message thread or any other, never the audio thread:
        it waits for the launchers, a few seconds at most. */
    bool revealInFileManager (const std::string& absolutePath);

    /** "file://" followed by the absolute path, every byte but unreserved characters and "/"
        percent-encoded. */
    std::string toFileUri (const std::string& absolutePath);
}
