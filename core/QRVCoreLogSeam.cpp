#include "core/QRVCoreLogSeam.h"

void QRVCoreLogSeam::write (QRVProcessorInterface*, int level, const juce::String& text)
{
    juce::Logger::writeToLog ("[" + getLevelName (level) + "] " + text);
}

juce::String QRVCoreLogSeam::getLevelName (int level)
{
    static const char* const names[] { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FOCUS" };
    return juce::isPositiveAndBelow (level, 6) ? names[level] : names[4];
}
