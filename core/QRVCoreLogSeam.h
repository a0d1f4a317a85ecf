#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** The one place through which the message bus, the safe listener list and the thread-pool manager
    write their log lines. Levels: 0 TRACE, 1 DEBUG, 2 INFO, 3 WARN, 4 ERROR, 5 FOCUS.

    A null locator asks for the unfiltered static write that needs no logger instance; with a
    locator the line belongs to that instance's log. */
class QRVCoreLogSeam
{
public:
    /** Any thread except the audio thread. */
    static void write (QRVProcessorInterface* processorInterface, int level, const juce::String& text);
};
