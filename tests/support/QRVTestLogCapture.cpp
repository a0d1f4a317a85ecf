/*
 * Merges two sources of log text: messages caught in memory under a lock, and the part of the log
 * file past the size noted at construction. Each count goes through getLines() and so reads the
 * file afresh.
 */
#include "support/QRVTestLogCapture.h"

#include "core/logging/QRVLogger.h"

QRVTestLogCapture::QRVTestLogCapture()
    : mPreviousLogger (juce::Logger::getCurrentLogger()),
      mLogFile (QRVLogger::getLogFile()),
      mLogFileStart (mLogFile.getSize())
{
    juce::Logger::setCurrentLogger (this);
}

QRVTestLogCapture::~QRVTestLogCapture()
{
    juce::Logger::setCurrentLogger (mPreviousLogger);
}

juce::StringArray QRVTestLogCapture::getLines() const
{
    juce::StringArray lines;
    {
        // Held for the copy alone, so threads that log never wait for the file read below.
        const juce::ScopedLock lock (mLock);
        lines = mLines;
    }

    juce::FileInputStream in (mLogFile);
    if (in.openedOk() && in.setPosition (mLogFileStart))
        lines.addLines (in.readEntireStreamAsString());
    lines.removeEmptyStrings();
    return lines;
}

int QRVTestLogCapture::countLinesContaining (const juce::String& text) const
{
    int count = 0;
    for (const auto& line : getLines())
        if (line.contains (text))
            ++count;
    return count;
}

void QRVTestLogCapture::logMessage (const juce::String& message)
{
    const juce::ScopedLock lock (mLock);
    mLines.add (message);
}
