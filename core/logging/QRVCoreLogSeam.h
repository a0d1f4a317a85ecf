#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** The one place through which the message bus, the safe listener list and the thread-pool manager
    write their log lines. Levels: 0 TRACE, 1 DEBUG, 2 INFO, 3 WARN, 4 ERROR, 5 FOCUS; any other
    value is written as ERROR.

    With a locator the line goes to that instance's logger (QRVProcessorInterface::getLogStream,
    which makes the logger when the instance has none yet), tagged and filtered by its level.
    Without one it goes to the shared log file untagged and unfiltered. */
class QRVCoreLogSeam
{
public:
    /** Any thread except the audio thread. */
    static void write (QRVProcessorInterface* processorInterface, int level, const juce::String& text);
};
