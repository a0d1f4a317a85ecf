#include "support/QRVTestLogCapture.h"

QRVTestLogCapture::QRVTestLogCapture()
    : mPreviousLogger (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

QRVTestLogCapture::~QRVTestLogCapture()
{
    juce::Logger::setCurrentLogger (mPreviousLogger);
}

juce::StringArray QRVTestLogCapture::getLines() const
{
    const juce::ScopedLock lock (mLock);
    return mLines;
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
