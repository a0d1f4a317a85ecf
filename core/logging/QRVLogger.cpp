#include "core/logging/QRVLogger.h"

#include "core/helpers/QRVVersion.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCrashHandler.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVSupportFolderHelpers.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <juce_audio_processors/juce_audio_processors.h>
#include <string>
#include <sys/time.h>

namespace
{
    const juce::String rule (juce::String::repeatedString ("=", 61));

    juce::String _currentUtcTimeText()
    {
        timeval now {};
        gettimeofday (&now, nullptr);

        std::tm utc {};
        const std::time_t seconds = now.tv_sec;
        gmtime_r (&seconds, &utc);

        const double secondsWithMillis = utc.tm_sec + (double) (now.tv_usec / 1000) / 1000.0;
        char text[64];
        std::snprintf (text, sizeof (text), "%04d-%02d-%02dT%02d:%02d:%06.03fZ",
                       utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, secondsWithMillis);
        return text;
    }

    /** /proc/cpuinfo read once, answering as juce::SystemStats does on Linux (the last line with
        the key, compared ignoring case), which reads the whole file again for every value. */
    class CpuInfo
    {
    public:
        CpuInfo() { juce::File ("/proc/cpuinfo").readLines (mLines); }

        juce::String getVendor() const
        {
            const auto vendor = _value ("vendor_id");
            return vendor.isNotEmpty() ? vendor : getModel();
        }

        juce::String getModel() const             { return _value ("model name"); }
        juce::String getDeviceDescription() const { return _value ("Hardware"); }

    private:
        juce::String _value (const char* key) const
        {
            for (int i = mLines.size(); --i >= 0;)
                if (mLines[i].upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (key))
                    return mLines[i].fromFirstOccurrenceOf (":", false, false).trim();

            return {};
        }

        juce::StringArray mLines;
    };

    /** The machine, the host and the library, which stay the same for the whole process: asked of
        the system (/proc/cpuinfo among others) by the first logger only. */
    const juce::String& _describeSystem()
    {
        static const juce::String description = []
        {
            using Stats = juce::SystemStats;
            const CpuInfo cpu;
            juce::String text;
            text << Stats::getOperatingSystemName().trim() << "\n"
                 << (cpu.getVendor() + " " + cpu.getModel()).trim() << "\n"
                 << "Memory: " << Stats::getMemorySizeInMegabytes() / 1024 << " GB\n"
                 << cpu.getDeviceDescription().trim() << "\n"
                 << Stats::getJUCEVersion() << "\n"
                 << "\n"
                 << "Host App: " << juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName() << "\n"
                 << "Executable: " << juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() << "\n"
                 << "\n";
            return text;
        }();
        return description;
    }

    QRVGlobalInfoInterface* _globalInfo (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
    }

    /** The configured level from the settings; a value that is not a level 0..5 reads as INFO. */
    QRVLogLevel _readConfiguredLevel (QRVGlobalInfoInterface* globalInfo)
    {
        const auto defaultLevel = QRVLogLevel::Info;
        if (globalInfo == nullptr)
            return defaultLevel;

        const auto stored = globalInfo->getSetting (QRVGlobalInfoDefines::LOG_LEVEL, (int) defaultLevel);
        const auto text = stored.toString().trim();
        const bool isLevel = (stored.isInt() || stored.isInt64() || (stored.isString() && text.containsOnly ("0123456789") && text.isNotEmpty()))
                             && juce::isPositiveAndNotGreaterThan ((int) stored, (int) QRVLogLevel::Focus);
        if (! isLevel)
        {
            QRVLogger::writeToLogStatic ("LOG_LEVEL \"" + stored.toString() + "\" is not a level from 0 to 5; using 2", QRVLogLevel::Warn);
            return defaultLevel;
        }
        return static_cast<QRVLogLevel> ((int) stored);
    }
}

//==============================================================================
QRVLogger::QRVLogger (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface),
      mInstanceID (juce::Uuid().toString().getLastCharacters (8))
{
    _installCrashHandlerIfWanted();
    setLogLevel (_readConfiguredLevel (_globalInfo (mProcessorInterface)));

    _prepareLogFile();
    QRVFolderManager::verifyReadWriteAccess (getLogFile());

    writeToLog (_createHeader(), QRVLogLevel::Info);
}

QRVLogger::~QRVLogger()
{
    writeToLog (rule + "\n"
                    + "====================       END LOG       ====================\n"
                    + rule + "\n",
                QRVLogLevel::Info);
}

//==============================================================================
void QRVLogger::writeToLog (const juce::String& text, QRVLogLevel level)
{
    const int configured = mLogLevel.load (std::memory_order_relaxed);
    const int wanted = static_cast<int> (level);
    const int focus = static_cast<int> (QRVLogLevel::Focus);

    if (configured > wanted || ((configured == focus) != (wanted == focus)))
        return;

    _writeStringToLogFile (_getFormattedLogMessage (text, level, mInstanceID));
}

void QRVLogger::writeToLogStatic (const juce::String& text, QRVLogLevel level)
{
    _writeStringToLogFile (_getFormattedLogMessage (text, level));
}

void QRVLogger::setLogLevel (QRVLogLevel level)
{
    const juce::ScopedLock lock (mInstanceLock);
    mLogLevel = static_cast<int> (level);

    if (auto* globalInfo = _globalInfo (mProcessorInterface))
        globalInfo->setSetting (QRVGlobalInfoDefines::LOG_LEVEL, static_cast<int> (level));
}

void QRVLogger::setCrashReportsEnabled (bool shouldBeEnabled)
{
    // The handler is the process's, not this logger's: another instance may have installed or
    // removed it since this logger last switched, so the switch is applied whatever it asked before.
    const juce::ScopedLock lock (mInstanceLock);
    mCrashHandlerInstalled = shouldBeEnabled;
    if (shouldBeEnabled)
        QRVCrashHandler::install (getLogFile());
    else
        QRVCrashHandler::uninstall();
}

bool QRVLogger::isCrashHandlerInstalled() const
{
    const juce::ScopedLock lock (mInstanceLock);
    return mCrashHandlerInstalled;
}

void QRVLogger::_installCrashHandlerIfWanted()
{
    auto* globalInfo = _globalInfo (mProcessorInterface);
    if (globalInfo != nullptr && (bool) globalInfo->getSetting (QRVGlobalInfoDefines::CRASH_LOG, false))
        setCrashReportsEnabled (true);
}

//==============================================================================
juce::File QRVLogger::getLogFile()
{
    // Built without the folder manager's getters: they create folders and log their failures,
    // which would come back here.
    const auto root = QRVSupportFolderHelpers::getSupportFolderRoot();
    if (root.empty())
        return {};

    return juce::File (root)
        .getChildFile (QRVVersion::PRODUCT_NAME)
        .getChildFile ("Logs")
        .getChildFile (QRVVersion::PRODUCT_NAME + ".log");
}

juce::String QRVLogger::getLevelText (QRVLogLevel level)
{
    switch (level)
    {
        case QRVLogLevel::Trace: return "TRACE";
        case QRVLogLevel::Debug: return "DEBUG";
        case QRVLogLevel::Info:  return "INFO ";
        case QRVLogLevel::Warn:  return "WARN ";
        case QRVLogLevel::Error: return "ERROR";
        case QRVLogLevel::Focus: return "FOCUS";
    }
    return "INVLD";
}

juce::String QRVLogger::_getFormattedLogMessage (const juce::String& text, QRVLogLevel level,
                                                 std::optional<const juce::String> tag)
{
    juce::String prefix;
    prefix << "[" << _currentUtcTimeText() << "]";
    if (tag.has_value())
        prefix << "[" << *tag << "]";
    prefix << "[" << getLevelText (level) << "]";

    // One pass over the text's bytes (a line break is one byte in UTF-8, never part of another
    // character) into a buffer that grows by doubling: a logged text may quote a stored value
    // with a line break in every few bytes, and adding each line to a juce::String copied all
    // those before it, while finding each line searched the text again from its start.
    const auto* position = text.toRawUTF8();
    const auto prefixAndSpace = prefix + " ";
    juce::MemoryOutputStream lines;
    for (bool first = true;; first = false)
    {
        const auto* lineEnd = std::strchr (position, '\n');
        const bool isLast = lineEnd == nullptr;
        if (isLast)
            lineEnd = position + std::strlen (position);

        // "\r\n" ends a line as "\n" does.
        const auto* textEnd = ! isLast && lineEnd > position && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;

        // A final line break ends the last line; it starts no empty one.
        if (isLast && textEnd == position && ! first)
            break;

        if (! first)
            lines << "\n";
        lines << prefixAndSpace;
        lines.write (position, (size_t) (textEnd - position));

        if (isLast)
            break;
        position = lineEnd + 1;
    }

    const auto result = lines.toUTF8().trim();
    return result.isEmpty() ? prefix : result;
}

void QRVLogger::_writeStringToLogFile (const juce::String& line)
{
    const juce::ScopedLock lock (mFileLock);

    const auto logFile = getLogFile();
    if (logFile == juce::File())
        return;

    // Appended at the file's end in one go: another process logging to the file (a second host,
    // a plug-in scanner) is not ordered by mFileLock, and a stream that sought the end when it
    // opened wrote over that process's lines.
    const auto path = logFile.getFullPathName().toStdString();
    std::string bytes (line.toRawUTF8());
    bytes += '\n';
    std::string error;
    if (! QRVFileAccessHelpers::appendToFile (path, bytes.data(), bytes.size(), error) && ! logFile.getParentDirectory().isDirectory())
    {
        // The log folder went missing (or no logger has made it yet): make it rather than lose
        // the line.
        logFile.getParentDirectory().createDirectory();
        QRVFileAccessHelpers::appendToFile (path, bytes.data(), bytes.size(), error);
    }
}

//==============================================================================
void QRVLogger::_prepareLogFile()
{
    const juce::ScopedLock lock (mFileLock);

    const auto logFile = getLogFile();
    if (logFile == juce::File())
        return;

    if (! logFile.exists())
        logFile.create();

    // Cut under a lock that every line's write takes, in this process or another: a line that
    // another host's instance writes while the tail is copied is not left behind in the old file.
    if (logFile.getSize() > maximumLogFileBytes)
    {
        std::string error;
        QRVFileAccessHelpers::keepFileTail (logFile.getFullPathName().toStdString(), (std::size_t) maximumLogFileBytes,
                                            (std::size_t) trimmedLogFileBytes, error);
    }
}

juce::String QRVLogger::_createHeader() const
{
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    const auto wrapperType = processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined;

    QRVLogLevel configured;
    bool crashReports;
    {
        const juce::ScopedLock lock (mInstanceLock);
        configured = getLogLevel();
        crashReports = mCrashHandlerInstalled;
    }

    juce::String header;
    header << rule << "\n"
           << "====================      BEGIN LOG      ====================\n"
           << rule << "\n"
           << QRVVersion::PRODUCT_NAME << " " << QRVVersion::getVersionWithRevision() << " "
           << juce::AudioProcessor::getWrapperTypeDescription (wrapperType) << "\n"
           << "Instance ID: " << mInstanceID << "\n"
           << _describeSystem()
           << "Log Level: " << getLevelText (configured) << "\n"
           << "Log Crash Reports: " << (crashReports ? "true" : "false") << "\n"
           << "\n"
           << rule << "\n";
    return header;
}
