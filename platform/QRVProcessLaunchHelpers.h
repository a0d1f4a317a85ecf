#pragma once

#include <string>
#include <vector>

/** Starting helper programs of the desktop (the file manager, its launcher) without a shell: the
    program and every argument are handed over as a list, so nothing in a path or a name is ever
    read as a command. */
namespace QRVProcessLaunchHelpers
{
    /** Starts the program named by arguments[0] (looked up in PATH) with the given arguments, its
        output discarded, in a session of its own, then waits up to timeoutMs for it.

        True when it started and either exited with status 0 or is still running when the wait ends
        (a launcher that stays in front of its window); false when it could not start, exited with
        another status or was killed by a signal. A child still running is reaped in the background.
        Any thread but the audio thread. */
    bool launchAndConfirm (const std::vector<std::string>& arguments, int timeoutMs);
}
