#pragma once

#include "core/logging/QRVLogLevel.h"

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

class QRVLogger;

/** Builds log lines with stream syntax for code that holds the locator:

        mProcessorInterface->getLogStream() << QRVLog::warn << "Preset " << name << " has no meta";

    Text goes to the current entry; a level manipulator starts an entry at its level, and text
    before any manipulator starts one at ERROR. Entries are written, in order, by QRVLog::flush
    and by the destructor. After a flush the level of the last entry stays current.

    A value held by one thread at a time; not the audio thread.
*/
class QRVLoggerStream
{
public:
    /** Bound to the logger, non-owning. Without a logger, lines go to the static write. */
    explicit QRVLoggerStream (QRVLogger* logger) noexcept : mLogger (logger) {}
    QRVLoggerStream (QRVLoggerStream&& other) noexcept;
    ~QRVLoggerStream();

    QRVLoggerStream (const QRVLoggerStream&) = delete;
    QRVLoggerStream& operator= (const QRVLoggerStream&) = delete;
    QRVLoggerStream& operator= (QRVLoggerStream&&) = delete;

    //==============================================================================
    QRVLoggerStream& operator<< (const juce::String& text);
    QRVLoggerStream& operator<< (const char* text);
    QRVLoggerStream& operator<< (int value);
    QRVLoggerStream& operator<< (juce::int64 value);
    /** Applies a manipulator of QRVLog. */
    QRVLoggerStream& operator<< (QRVLoggerStream& (*manipulator) (QRVLoggerStream&));

    /** Starts an entry at the level, unless the last entry already has it. */
    void _changeLogLevel (QRVLogLevel level);

    /** Writes every pending entry in order and forgets them. */
    void flush();

private:
    void _append (const juce::String& text);

    QRVLogger* mLogger;
    std::vector<std::pair<QRVLogLevel, juce::String>> mEntries;
    QRVLogLevel mCurrentLevel = QRVLogLevel::Trace;
    bool mCurrentLevelValid = false;
};

/** Manipulators of QRVLoggerStream: one per level, and the flush. */
namespace QRVLog
{
    QRVLoggerStream& trace (QRVLoggerStream& stream);
    QRVLoggerStream& debug (QRVLoggerStream& stream);
    QRVLoggerStream& info (QRVLoggerStream& stream);
    QRVLoggerStream& warn (QRVLoggerStream& stream);
    QRVLoggerStream& error (QRVLoggerStream& stream);
    QRVLoggerStream& focus (QRVLoggerStream& stream);
    QRVLoggerStream& flush (QRVLoggerStream& stream);
}
