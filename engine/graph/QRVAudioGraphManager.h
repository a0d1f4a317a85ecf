#pragma once

#include <juce_core/juce_core.h>

/** Owns the instance's private processor graph. */
class QRVAudioGraphManager
{
public:
    // The connections tree (preset section "Connections"): one child per connection, whose
    // properties name the nodes (QRVNodeDefines) and the channels (QRVTiravoNodeInfo maps).

    /** Type of one connection's child tree. */
    inline static const juce::Identifier CONNECTION_IDENTIFIER { "Connection" };
    inline static const juce::Identifier SOURCE_NODE_IDENTIFIER { "SourceNode" };
    inline static const juce::Identifier SOURCE_CHANNEL_IDENTIFIER { "SourceChannel" };
    inline static const juce::Identifier DESTINATION_NODE_IDENTIFIER { "DestinationNode" };
    inline static const juce::Identifier DESTINATION_CHANNEL_IDENTIFIER { "DestinationChannel" };
};
