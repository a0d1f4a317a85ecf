#pragma once

#include <juce_core/juce_core.h>

/** Collects the log lines written while it lives (from any thread), so a test can check what was
    logged. Installs itself as JUCE's current logger and puts the previous one back. */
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
};
