/*
 * Maps a completion status to a fixed text that matches its enumerator name.
 */
#include "services/requests/QRVRequestCompletionStatus.h"

juce::String completionStatusToString (QRVRequestCompletionStatus status)
{
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // added without a text here.
    switch (status)
    {
        case QRVRequestCompletionStatus::Success:            return "Success";
        case QRVRequestCompletionStatus::BadStatus:          return "BadStatus";
        case QRVRequestCompletionStatus::NetworkFailure:     return "NetworkFailure";
        case QRVRequestCompletionStatus::PermissionsFailure: return "PermissionsFailure";
        case QRVRequestCompletionStatus::FileFailure:        return "FileFailure";
        case QRVRequestCompletionStatus::EarlyTermination:   return "EarlyTermination";
        case QRVRequestCompletionStatus::JSONParseFailure:   return "JSONParseFailure";
        case QRVRequestCompletionStatus::Unknown:            return "Unknown";
    }

    // Reached only by a value cast from outside the enumeration, such as 8.
    return "UNKNOWN REASON";
}
