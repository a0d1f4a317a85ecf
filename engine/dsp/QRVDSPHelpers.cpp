#include "engine/dsp/QRVDSPHelpers.h"

#include "core/logging/QRVCoreLogSeam.h"

#include <juce_core/juce_core.h>

namespace QRVDSPHelpers
{
    // The framework logger is wired in here once it exists; until then JUCE's current logger
    // receives the line.
    void writeLogLine (const juce::String& text)
    {
        QRVCoreLogSeam::write (nullptr, 3, text);
    }

    void logRefusedSampleRate (double refusedRate, double keptRate)
    {
        writeLogLine ("Refused sample rate " + juce::String (refusedRate) + " Hz; keeping "
                      + juce::String (keptRate) + " Hz");
    }
}
