/*
 * Asks the desktop to show a path, trying a D-Bus call first and falling back to opening the
 * containing folder. The path is checked before anything is launched, then encoded as a URI for
 * D-Bus but passed as a plain path to the fallback. Both launches block the caller, each for up to
 * the launcher timeout.
 */
#include "platform/QRVFileManagerHelpers.h"

#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVProcessLaunchHelpers.h"

#include <cctype>

namespace
{
    /** How long each launcher may take to say whether it worked. */
    constexpr int launcherTimeoutMs = 3000;

    std::string folderOf (const std::string& absolutePath)
    {
        if (QRVFileAccessHelpers::isDirectory (absolutePath))
            return absolutePath;

        // Needs a path that starts with a slash, so one is always found. For "/a.txt" the slash is
        // at 0 and the root is returned, where substr would give an empty text.
        const auto slash = absolutePath.find_last_of ('/');
        return slash == 0 ? std::string ("/") : absolutePath.substr (0, slash);
    }
}

std::string QRVFileManagerHelpers::toFileUri (const std::string& absolutePath)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";

    std::string uri = "file://";
    for (const auto c : absolutePath)
    {
        // Unsigned, so that bytes from 0x80 up index the digit table correctly: 0xC3 becomes
        // "%C3". A comma becomes "%2C", which keeps dbus-send from splitting its array argument
        // there.
        const auto byte = (unsigned char) c;
        if (std::isalnum (byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
        {
            uri += c;
            continue;
        }

        uri += '%';
        uri += hexDigits[byte >> 4];
        uri += hexDigits[byte & 0x0f];
    }
    return uri;
}

bool QRVFileManagerHelpers::revealInFileManager (const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath.front() != '/' || ! QRVFileAccessHelpers::exists (absolutePath))
        return false;

    // --print-reply makes dbus-send wait for the file manager's answer and fail without one.
    const bool shownOverDBus = QRVProcessLaunchHelpers::launchAndConfirm (
        { "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1", "--type=method_call",
          "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
          "array:string:" + toFileUri (absolutePath), "string:" },
        launcherTimeoutMs);
    if (shownOverDBus)
        return true;

    return QRVProcessLaunchHelpers::launchAndConfirm ({ "xdg-open", folderOf (absolutePath) }, launcherTimeoutMs);
}
