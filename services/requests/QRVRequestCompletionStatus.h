#pragma once

#include <juce_core/juce_core.h>

/** How one execution of a request ended. Unknown is where every execution starts. */
enum class QRVRequestCompletionStatus : int
{
    Success = 0,
    BadStatus = 1,
    NetworkFailure = 2,
    PermissionsFailure = 3,
    FileFailure = 4,
    EarlyTermination = 5,
    JSONParseFailure = 6,
    Unknown = 7
};

/** The status's name; "UNKNOWN REASON" for a value outside the enumeration. */
juce::String completionStatusToString (QRVRequestCompletionStatus status);
