#include "core/QRVCoreLogSeam.h"

namespace
{
    /** The five-character name of a level; ERROR for a level outside 0 to 5. */
    const char* _getLevelName (int level)
    {
        static const char* const names[] { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FOCUS" };
        return juce::isPositiveAndBelow (level, 6) ? names[level] : names[4];
    }
}

// For now every line goes to JUCE's current logger; the instance logger takes over here.
void QRVCoreLogSeam::write (QRVProcessorInterface*, int level, const juce::String& text)
{
    juce::Logger::writeToLog ("[" + juce::String (_getLevelName (level)) + "] " + text);
}
