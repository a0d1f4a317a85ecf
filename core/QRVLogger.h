#pragma once

#include <juce_core/juce_core.h>

/** Writes the product's log file, which every plug-in instance in the process shares. */
class QRVLogger
{
public:
    /** Serialises all access to the log file by every logger of the process: held while a logger
        checks, creates or trims the file and while it appends a line. Recursive. */
    inline static juce::CriticalSection mFileLock;
};
