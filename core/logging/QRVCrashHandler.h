#pragma once

#include <array>
#include <csignal>
#include <juce_core/juce_core.h>

/** The process-wide crash report: when the process receives SIGFPE, SIGILL, SIGSEGV, SIGBUS,
    SIGABRT or SIGSYS, appends to the log file (only a regular file: a pipe, folder or device at
    its path gets nothing, and a pipe never holds the process), in the log's line format at ERROR,

        Crash: 10 Dec 2026 12:38:07pm
        Exception Type: SIGSEGV (11)
        <one line per backtrace frame>

    then restores the signal's default action and raises it again, so that the system's own crash
    handling follows.

    The report is written under the log's shared lock, which every line of the log takes and a
    cut of the log (QRVFileAccessHelpers::keepFileTail, in any process) waits for, so that a cut
    at the moment of the crash keeps the report. The lock is tried without blocking for at most
    two seconds; while a holder keeps it longer (the crashing thread's own cut, a process stopped
    in a debugger) the report goes to "<log folder>/Tiravo crash <process id>.log" beside the log.
    Where the file system has no locks, it is written to the log as any line is.

    The handler runs inside a signal handler, so it only calls async-signal-safe functions: the
    file paths and the time-zone offset are prepared at installation, the text is built in fixed
    buffers and written with write(2), and the frames with backtrace_symbols_fd; the lock is tried
    with flock and nanosleep between tries. Each line goes out in one write(2) on a file opened for
    appending. The local time uses the time-zone offset of the moment of installation.
*/
class QRVCrashHandler
{
public:
    QRVCrashHandler() = delete;

    /** The signals handled, in the order of installation. Named by their macros: their numbers
        differ between systems. */
    static const std::array<int, 6> handledSignals;

    /** Installs the handler through JUCE's crash hook, with reports going to the log file.
        Installing again only changes the file (or the time-zone offset) where it differs; for
        the same file it allocates nothing more. Not the audio thread; allocates. */
    static void install (const juce::File& logFile);

    /** Restores the default action of the handled signals where the handler is installed;
        otherwise leaves them as they are. */
    static void uninstall();

    /** "SIGILL", "SIGABRT", "SIGFPE", "SIGBUS", "SIGSEGV", "SIGSYS"; "Unknown" for any other signal.
        Async-signal-safe. */
    static const char* getSignalName (int signalNumber) noexcept;

private:
    static void _handleCrash (void* signalNumber);
};
