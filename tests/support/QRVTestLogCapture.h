#pragma once

#include <juce_core/juce_core.h>

/** Collects the log lines written while it lives (from any thread), so a test can check what was
    logged: the lines sent to JUCE's current logger (it installs itself as that logger and puts the
    previous one back), followed by the lines appended to the product's log file since it was made.

    Construct it after the test's QRVTemporaryDataHome, so that the log file it reads is the
    test's own. */
class QRVTestLogCapture : private juce::Logger
{
public:
    QRVTestLogCapture();
    ~QRVTestLogCapture() override;

    juce::StringArray getLines() const;
    /** The number of lines that contain the text. */
    int countLinesContaining (const juce::String& text) const;

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* mPreviousLogger;
    mutable juce::CriticalSection mLock;
    juce::StringArray mLines;
    const juce::File mLogFile;
    const juce::int64 mLogFileStart;
};
