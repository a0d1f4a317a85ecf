#include "core/logging/QRVCrashHandler.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** What the handler needs, prepared at installation. Never freed: a crashing thread may still
        read a target that a later installation replaced. */
    struct ReportTarget
    {
        char logPath[PATH_MAX] {};
        /** The side file's path up to the process id: "<folder>/Tiravo crash ". */
        char sidePathStart[PATH_MAX] {};
        long utcOffsetSeconds = 0;
    };

    std::atomic<const ReportTarget*> currentTarget { nullptr };
    std::mutex installationLock;
    /** Whether the handler is installed now; under installationLock. */
    bool installed = false;

    constexpr int maximumFrames = 128;
    /** How long a report waits for a cut of the log (which holds the log's lock for the moment of
        copying its last MiB) before it goes to a side file: as long as a line of the log waits. */
    constexpr int logLockWaitMs = 2000;
    const char* const monthNames[] { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    //==============================================================================
    /** A line built in a fixed buffer, written with one write(2). Async-signal-safe. */
    class LineBuffer
    {
    public:
        void add (const char* text) noexcept
        {
            while (*text != 0 && mLength < sizeof (mText))
                mText[mLength++] = *text++;
        }

        void addNumber (long long value, int minimumDigits = 1) noexcept
        {
            if (value < 0)
            {
                add ("-");
                value = -value;
            }

            char digits[24];
            int count = 0;
            do
            {
                digits[count++] = (char) ('0' + value % 10);
                value /= 10;
            } while (value > 0 && count < (int) sizeof (digits));

            while (count < minimumDigits && count < (int) sizeof (digits))
                digits[count++] = '0';
            while (count > 0 && mLength < sizeof (mText))
                mText[mLength++] = digits[--count];
        }

        void writeTo (int fd) const noexcept
        {
            size_t written = 0;
            while (written < mLength)
            {
                const auto result = ::write (fd, mText + written, mLength - written);
                if (result < 0 && errno == EINTR)
                    continue;
                if (result <= 0)
                    return;
                written += (size_t) result;
            }
        }

    private:
        char mText[512];
        size_t mLength = 0;
    };

    //==============================================================================
    struct CivilTime
    {
        long long year;
        int month, day, hour, minute, second;
    };

    /** Calendar fields of seconds since 1970 (proleptic Gregorian calendar), without the C
        library's time functions, which may lock. */
    CivilTime _civilTime (long long secondsSinceEpoch) noexcept
    {
        long long days = secondsSinceEpoch / 86400;
        long long secondOfDay = secondsSinceEpoch % 86400;
        if (secondOfDay < 0)
        {
            secondOfDay += 86400;
            --days;
        }

        days += 719468;
        const long long era = (days >= 0 ? days : days - 146096) / 146097;
        const long long dayOfEra = days - era * 146097;
        const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
        const int day = (int) (dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
        const int month = (int) (shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);

        return { yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day,
                 (int) (secondOfDay / 3600), (int) (secondOfDay / 60 % 60), (int) (secondOfDay % 60) };
    }

    /** "[2026-12-10T12:38:07.125Z][ERROR]", the prefix of a static log line. */
    void _addLinePrefix (LineBuffer& line, const timespec& now) noexcept
    {
        const auto utc = _civilTime (now.tv_sec);
        line.add ("[");
        line.addNumber (utc.year, 4);
        line.add ("-");
        line.addNumber (utc.month, 2);
        line.add ("-");
        line.addNumber (utc.day, 2);
        line.add ("T");
        line.addNumber (utc.hour, 2);
        line.add (":");
        line.addNumber (utc.minute, 2);
        line.add (":");
        line.addNumber (utc.second, 2);
        line.add (".");
        line.addNumber (now.tv_nsec / 1000000, 3);
        line.add ("Z][ERROR]");
    }

    /** "10 Dec 2026 12:38:07pm", as juce::Time::toString (true, true) writes a local time. */
    void _addLocalTime (LineBuffer& line, long long localSeconds) noexcept
    {
        const auto local = _civilTime (localSeconds);
        const int hour12 = local.hour % 12 == 0 ? 12 : local.hour % 12;

        line.addNumber (local.day);
        line.add (" ");
        line.add (monthNames[local.month - 1]);
        line.add (" ");
        line.addNumber (local.year);
        line.add (" ");
        line.addNumber (hour12);
        line.add (":");
        line.addNumber (local.minute, 2);
        line.add (":");
        line.addNumber (local.second, 2);
        line.add (local.hour >= 12 ? "pm" : "am");
    }

    /** Opens the file at the path for appending, only when it is a regular file; -1 otherwise.
        O_NONBLOCK: a pipe at the path fails to open rather than holding the crashing process
        until a reader comes. */
    int _openForAppending (const char* path) noexcept
    {
        const int fd = ::open (path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
        if (fd < 0)
            return -1;

        struct stat info {};
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return -1;
        }
        return fd;
    }

    enum class LogLock { taken, busy, unavailable };

    /** The log's shared lock, the one every line of the log takes and a cut waits for, tried for
        at most logLockWaitMs without ever blocking: the crashing thread may be the one whose cut
        holds the lock, and a holder may be a process stopped in a debugger. */
    LogLock _tryToLockLog (int fd) noexcept
    {
        const timespec pause { 0, 1000000 };
        for (int waited = 0;; ++waited)
        {
            if (::flock (fd, LOCK_SH | LOCK_NB) == 0)
                return LogLock::taken;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return LogLock::unavailable;
            if (waited >= logLockWaitMs)
                return LogLock::busy;
            ::nanosleep (&pause, nullptr);
        }
    }

    bool _isStillAt (int fd, const char* path) noexcept
    {
        struct stat opened {}, named {};
        return ::fstat (fd, &opened) == 0 && ::stat (path, &named) == 0
               && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }

    /** The log's path without its extension, then " crash ", in the target's own buffer: an
        installation for the same file allocates nothing. */
    void _makeSidePathStart (ReportTarget& target) noexcept
    {
        std::strcpy (target.sidePathStart, target.logPath);
        const auto* slash = std::strrchr (target.sidePathStart, '/');
        auto* name = slash != nullptr ? target.sidePathStart + (slash - target.sidePathStart) + 1 : target.sidePathStart;
        if (auto* dot = std::strrchr (name, '.'); dot != nullptr && dot != name)
            *dot = 0;

        constexpr const char* suffix = " crash ";
        if (std::strlen (target.sidePathStart) + std::strlen (suffix) < sizeof (target.sidePathStart))
            std::strcat (target.sidePathStart, suffix);
    }

    /** "<folder>/Tiravo crash <process id>.log", the report's place when the log stays locked. */
    void _buildSidePath (const ReportTarget& target, char (&path)[PATH_MAX]) noexcept
    {
        size_t length = 0;
        for (const char* c = target.sidePathStart; *c != 0 && length < sizeof (path) - 1; ++c)
            path[length++] = *c;

        char digits[24];
        int count = 0;
        for (long long pid = (long long) ::getpid(); count == 0 || (pid > 0 && count < (int) sizeof (digits)); pid /= 10)
            digits[count++] = (char) ('0' + pid % 10);
        while (count > 0 && length < sizeof (path) - 1)
            path[length++] = digits[--count];

        for (const char* c = ".log"; *c != 0 && length < sizeof (path) - 1; ++c)
            path[length++] = *c;
        path[length] = 0;
    }

    /** The log opened for the report under its shared lock, so that a cut of the log in this or
        another process neither copies the file before the report nor renames its tail over it
        afterwards. Where the lock stays busy the report goes to a side file rather than waiting
        on or being lost; where it cannot be had at all, to the log without it, as any line does.
        -1 when neither opens. */
    int _openReportFile (const ReportTarget& target) noexcept
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const int fd = _openForAppending (target.logPath);
            if (fd < 0)
                return -1;

            const auto lock = _tryToLockLog (fd);
            if (lock == LogLock::unavailable || (lock == LogLock::taken && _isStillAt (fd, target.logPath)))
                return fd;

            // Busy for too long, or a cut renamed its tail over the file while this waited.
            ::close (fd);
            if (lock == LogLock::busy)
                break;
        }

        char sidePath[PATH_MAX];
        _buildSidePath (target, sidePath);
        return _openForAppending (sidePath);
    }

    void _writeReport (const ReportTarget& target, int signalNumber) noexcept
    {
        const int fd = _openReportFile (target);
        if (fd < 0)
            return;

        timespec now {};
        clock_gettime (CLOCK_REALTIME, &now);

        LineBuffer crashLine;
        _addLinePrefix (crashLine, now);
        crashLine.add (" Crash: ");
        _addLocalTime (crashLine, (long long) now.tv_sec + target.utcOffsetSeconds);
        crashLine.add ("\n");
        crashLine.writeTo (fd);

        LineBuffer typeLine;
        _addLinePrefix (typeLine, now);
        typeLine.add (" Exception Type: ");
        typeLine.add (QRVCrashHandler::getSignalName (signalNumber));
        typeLine.add (" (");
        typeLine.addNumber (signalNumber);
        typeLine.add (")\n");
        typeLine.writeTo (fd);

        void* frames[maximumFrames];
        const int numFrames = backtrace (frames, maximumFrames);
        for (int i = 0; i < numFrames; ++i)
        {
            LineBuffer framePrefix;
            _addLinePrefix (framePrefix, now);
            framePrefix.add (" ");
            framePrefix.writeTo (fd);
            backtrace_symbols_fd (frames + i, 1, fd);
        }

        ::close (fd);
    }

    void _restoreDefaultAction (int signalNumber) noexcept
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset (&action.sa_mask);
        sigaction (signalNumber, &action, nullptr);
    }
}

//==============================================================================
const std::array<int, 6> QRVCrashHandler::handledSignals { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };

void QRVCrashHandler::install (const juce::File& logFile)
{
    const std::lock_guard<std::mutex> lock (installationLock);

    ReportTarget wanted;
    logFile.getFullPathName().copyToUTF8 (wanted.logPath, sizeof (wanted.logPath));
    _makeSidePathStart (wanted);

    const std::time_t now = std::time (nullptr);
    std::tm local {};
    if (localtime_r (&now, &local) != nullptr)
        wanted.utcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace() loads the unwinder, which allocates: do it here, not in the handler.
    void* frame[1];
    backtrace (frame, 1);

    // Targets are never freed, so one that holds what is wanted already stays: every instance
    // made with reports on installs, and would otherwise leave one target behind each.
    const auto* current = currentTarget.load();
    if (current == nullptr || std::strcmp (current->logPath, wanted.logPath) != 0
        || std::strcmp (current->sidePathStart, wanted.sidePathStart) != 0
        || current->utcOffsetSeconds != wanted.utcOffsetSeconds)
        currentTarget.store (new ReportTarget (wanted));

    juce::SystemStats::setApplicationCrashHandler (&QRVCrashHandler::_handleCrash);
    installed = true;
}

void QRVCrashHandler::uninstall()
{
    // Where it is not installed, the signals' actions are the host's own: they stay.
    const std::lock_guard<std::mutex> lock (installationLock);
    if (! installed)
        return;

    for (const int signalNumber : handledSignals)
        _restoreDefaultAction (signalNumber);
    installed = false;
}

const char* QRVCrashHandler::getSignalName (int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGILL:  return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGFPE:  return "SIGFPE";
        case SIGBUS:  return "SIGBUS";
        case SIGSEGV: return "SIGSEGV";
        case SIGSYS:  return "SIGSYS";
        default:      return "Unknown";
    }
}

void QRVCrashHandler::_handleCrash (void* signalNumber)
{
    const int sig = (int) (juce::pointer_sized_int) signalNumber;

    if (const auto* target = currentTarget.load())
        _writeReport (*target, sig);

    // Hand the signal to the system's own handling: default action, unblocked (the kernel blocks
    // it while its handler runs), raised again.
    _restoreDefaultAction (sig);
    sigset_t signalSet;
    sigemptyset (&signalSet);
    sigaddset (&signalSet, sig);
    sigprocmask (SIG_UNBLOCK, &signalSet, nullptr);
    raise (sig);
}
