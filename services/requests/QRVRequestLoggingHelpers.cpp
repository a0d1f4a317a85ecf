#include "services/requests/QRVRequestLoggingHelpers.h"

namespace QRVRequestLoggingHelpers
{
    juce::String getLogLinePreamble (const juce::String& requestId, const juce::String& name)
    {
        constexpr int nameWidth = 22;
        return "[" + name.paddedRight ('-', nameWidth) + requestId.substring (0, 8) + "] ";
    }
}
