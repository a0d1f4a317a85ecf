#pragma once

#include <juce_core/juce_core.h>

/** Shared pieces of request log lines. */
namespace QRVRequestLoggingHelpers
{
    /** "[" + the name padded with "-" to 22 characters (a longer name whole) + the first 8
        characters of the request id + "] ". Every request log line starts with it, so the lines of
        one request line up and can be told from those of others. */
    juce::String getLogLinePreamble (const juce::String& requestId, const juce::String& name);

    /** The query parameters as a JSON object (keys sorted, values as strings, indent 2) with real
        line breaks, every value whose key looks like a secret ("password", "token", "_key", ...,
        any case) replaced by "[FILTERED]", for failure reports. */
    juce::String getFilteredQueryParameters (const juce::StringPairArray& parameters);
}
