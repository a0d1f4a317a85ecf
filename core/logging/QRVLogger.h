#pragma once

#include "core/logging/QRVLogLevel.h"

#include <atomic>
#include <juce_core/juce_core.h>
#include <optional>

class QRVProcessorInterface;

/** Writes the product's log file, which every plug-in instance in the process shares:
    <application folder>/Logs/Tiravo.log.

    A line reads [2026-12-10T12:38:07.125Z][0a1b2c3d][INFO ] text: the UTC time with milliseconds,
    the instance's identifier (absent for static writes), the level, then the text; a text of
    several lines gives one line each, with the full prefix.

    Each logger writes a header block when it is created and a footer block when it is destroyed;
    creating one cuts a file above 10 MiB to its last 1 MiB. With the machine-wide setting
    "CRASH_LOG" on, it installs the process-wide crash handler, which appends a report with a
    backtrace when the process crashes.

    Any thread may log, never the audio thread: a write formats text, opens the file and takes the
    process-wide file lock.
*/
class QRVLogger
{
public:
    /** Reads "CRASH_LOG" and "LOG_LEVEL" from the machine-wide settings when the locator has them
        (defaults: off and INFO), makes sure the file exists, trims it, writes the header. */
    explicit QRVLogger (QRVProcessorInterface* processorInterface);
    /** Writes the footer. The crash handler, when installed, stays installed. */
    ~QRVLogger();

    //==============================================================================
    /** Writes the text when the level passes the configured one, tagged with the instance id. */
    void writeToLog (const juce::String& text, QRVLogLevel level);

    /** Writes the text without tag and without a level filter: for code without a logger at hand. */
    static void writeToLogStatic (const juce::String& text, QRVLogLevel level);

    /** Sets the configured level and stores it as the machine-wide setting "LOG_LEVEL". */
    void setLogLevel (QRVLogLevel level);
    QRVLogLevel getLogLevel() const noexcept { return static_cast<QRVLogLevel> (mLogLevel.load()); }

    /** Installs or removes the process-wide crash handler, whatever this logger asked before:
        the last switch of any instance decides. The caller keeps "CRASH_LOG" itself. */
    void setCrashReportsEnabled (bool shouldBeEnabled);
    /** Whether this logger last switched crash reports on (at creation or through
        setCrashReportsEnabled). */
    bool isCrashHandlerInstalled() const;

    /** 8 lower-case hexadecimal digits, fixed for the logger's life. */
    const juce::String& getInstanceID() const noexcept { return mInstanceID; }

    //==============================================================================
    /** The log file. Creates nothing: a write creates its folder when missing. */
    static juce::File getLogFile();

    /** The five-character text of a level ("INFO ", "WARN "); "INVLD" for a value outside 0..5. */
    static juce::String getLevelText (QRVLogLevel level);

    /** The text as log lines, prefixed with the current UTC time, the optional tag and the level. */
    static juce::String _getFormattedLogMessage (const juce::String& text, QRVLogLevel level,
                                                 std::optional<const juce::String> tag = std::nullopt);

    /** Appends one line and "\n" to the log file under mFileLock, in one write at the file's end
        (O_APPEND), so that the lines of other processes logging to it are neither written over
        nor mixed. A file that cannot be opened loses the line. */
    static void _writeStringToLogFile (const juce::String& line);

    /** Serialises all access to the log file by every logger of the process: held while a logger
        checks, creates or trims the file and while it appends a line. Recursive. */
    inline static juce::CriticalSection mFileLock;

    /** Bytes above which a new logger cuts the file, and the bytes it keeps. */
    static constexpr juce::int64 maximumLogFileBytes = 10 * 1024 * 1024;
    static constexpr juce::int64 trimmedLogFileBytes = 1024 * 1024;

private:
    void _installCrashHandlerIfWanted();
    static void _prepareLogFile();
    juce::String _createHeader() const;

    QRVProcessorInterface* const mProcessorInterface;
    /** Guards the crash-handler flag and level changes. writeToLog reads the level without it. */
    juce::CriticalSection mInstanceLock;
    bool mCrashHandlerInstalled = false;
    std::atomic<int> mLogLevel { static_cast<int> (QRVLogLevel::Info) };
    const juce::String mInstanceID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVLogger)
};
