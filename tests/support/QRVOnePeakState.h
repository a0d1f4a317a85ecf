#pragma once

#include <juce_core/juce_core.h>

/** Replaces the equaliser's paths in a plug-in document (the XML of a host state) with one stereo
    peak at the frequency and gain, with the given Q, under the 18 dB scale: x on the graph's
    10 Hz .. 22 kHz log axis, y = 0.5 - gain / 36. Returns false when the document has no node. */
bool qrvPutOnePeakInState (juce::XmlElement& document, double frequency, double gainDb, double q = 0.70710677);
