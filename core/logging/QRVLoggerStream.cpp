/*
 * Buffers log text as pairs of level and string and hands them to the logger in one pass. Each
 * text or number operator converts its argument to a juce::String and goes through _append, which
 * extends the last pair; the manipulators at the end of the file go through _changeLogLevel, which
 * may open a new pair. Nothing is written until flush walks the pairs, so the order of insertion
 * is the order in the log.
 */
#include "core/logging/QRVLoggerStream.h"

#include "core/logging/QRVLogger.h"

// Pending entries and the remembered level both move over, so text added to the new stream
// continues the last entry.
QRVLoggerStream::QRVLoggerStream (QRVLoggerStream&& other) noexcept
    : mLogger (other.mLogger),
      mEntries (std::move (other.mEntries)),
      mCurrentLevel (other.mCurrentLevel),
      mCurrentLevelValid (other.mCurrentLevelValid)
{
    // The moved-from stream must not write these entries a second time.
    other.mEntries.clear();
}

QRVLoggerStream::~QRVLoggerStream()
{
    // A stream used as a temporary is therefore written at the end of its full expression, with no
    // explicit flush.
    flush();
}

//==============================================================================
QRVLoggerStream& QRVLoggerStream::operator<< (const juce::String& text)
{
    _append (text);
    return *this;
}

QRVLoggerStream& QRVLoggerStream::operator<< (const char* text)
{
    // Null counts as empty text, yet _append still opens an entry for it when none is pending.
    _append (juce::String::fromUTF8 (text != nullptr ? text : ""));
    return *this;
}

QRVLoggerStream& QRVLoggerStream::operator<< (int value)
{
    _append (juce::String (value));
    return *this;
}

QRVLoggerStream& QRVLoggerStream::operator<< (juce::int64 value)
{
    _append (juce::String (value));
    return *this;
}

QRVLoggerStream& QRVLoggerStream::operator<< (QRVLoggerStream& (*manipulator) (QRVLoggerStream&))
{
    return manipulator (*this);
}

void QRVLoggerStream::_changeLogLevel (QRVLogLevel level)
{
    // Warn "a" then warn "b" gives one entry "ab"; warn, info, warn gives three, since just the
    // last entry is compared.
    if (mEntries.empty() || mEntries.back().first != level)
        mEntries.emplace_back (level, juce::String());
}

void QRVLoggerStream::flush()
{
    // Besides saving work, this protects the back() call below, which needs a non-empty vector,
    // and leaves the remembered level as it was.
    if (mEntries.empty())
        return;

    for (const auto& [level, text] : mEntries)
    {
        if (mLogger != nullptr)
            mLogger->writeToLog (text, level);
        else
            QRVLogger::writeToLogStatic (text, level);
    }

    // Must be read before the clear. After warn "a" and a flush, a plain "b" becomes a new Warn
    // entry.
    mCurrentLevel = mEntries.back().first;
    mCurrentLevelValid = true;
    mEntries.clear();
}

void QRVLoggerStream::_append (const juce::String& text)
{
    // The initial Trace in mCurrentLevel is not used here: until a flush sets the valid flag, text
    // without a level opens an Error entry.
    if (mEntries.empty())
        mEntries.emplace_back (mCurrentLevelValid ? mCurrentLevel : QRVLogLevel::Error, juce::String());
    mEntries.back().second += text;
}

//==============================================================================
namespace QRVLog
{
    QRVLoggerStream& trace (QRVLoggerStream& stream) { stream._changeLogLevel (QRVLogLevel::Trace); return stream; }
    QRVLoggerStream& debug (QRVLoggerStream& stream) { stream._changeLogLevel (QRVLogLevel::Debug); return stream; }
    QRVLoggerStream& info (QRVLoggerStream& stream)  { stream._changeLogLevel (QRVLogLevel::Info); return stream; }
    QRVLoggerStream& warn (QRVLoggerStream& stream)  { stream._changeLogLevel (QRVLogLevel::Warn); return stream; }
    QRVLoggerStream& error (QRVLoggerStream& stream) { stream._changeLogLevel (QRVLogLevel::Error); return stream; }
    QRVLoggerStream& focus (QRVLoggerStream& stream) { stream._changeLogLevel (QRVLogLevel::Focus); return stream; }
    QRVLoggerStream& flush (QRVLoggerStream& stream) { stream.flush(); return stream; }
}
