#pragma once

#include <juce_core/juce_core.h>

/** Resets a node's state when the host transport starts or stops, as the settings ask. */
class QRVProcessorNodePlaybackResetHelper
{
public:
    /** Machine-wide setting, bool: reset when the transport starts. */
    inline static const juce::Identifier NODE_START_RESET_IDENTIFIER { "NODE_START_RESET" };
    /** Machine-wide setting, bool: reset when the transport stops. */
    inline static const juce::Identifier NODE_STOP_RESET_IDENTIFIER { "NODE_STOP_RESET" };
};
