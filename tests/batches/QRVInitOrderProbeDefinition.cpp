// With QRVInitOrderProbeReader.cpp: a deliberate read of another translation unit's global from a
// static initialiser, which AddressSanitizer's strict initialisation-order check must report. It
// shows that the check the build batches pass is live.
#include <string>
#include <juce_core/juce_core.h>

extern const std::string qrvInitOrderProbeText;
const std::string qrvInitOrderProbeText { "defined in another translation unit" };

extern const juce::String qrvInitOrderProbeJuceText;
const juce::String qrvInitOrderProbeJuceText { "defined in another translation unit" };
