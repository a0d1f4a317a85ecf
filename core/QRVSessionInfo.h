#pragma once

#include <juce_core/juce_core.h>

/** What one plug-in instance remembers about its use inside one host project, saved with the
    plug-in state. */
class QRVSessionInfo
{
public:
    /** The type of the session tree and the name of its element in the saved plug-in state. */
    inline static const juce::String mSessionInfoChunkName { "SessionInfo" };
};
