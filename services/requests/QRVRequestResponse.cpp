/*
 * Builds a response whose status and code agree, adjusting whichever contradicts the other.
 */
#include "services/requests/QRVRequestResponse.h"

QRVRequestResponse::QRVRequestResponse (QRVRequestCompletionStatus statusToUse,
                                        std::optional<int> codeToUse,
                                        std::optional<juce::String> textToUse)
    : status (statusToUse),
      code (codeToUse),
      text (std::move (textToUse))
{
    // Success with 404 becomes Success with 200; FileFailure with 200 loses its code;
    // NetworkFailure with 500 becomes BadStatus.
    if (status == QRVRequestCompletionStatus::Success && ! hasCode200())
        code = 200;
    else if (hasCode200() && status != QRVRequestCompletionStatus::Success)
        code.reset();
    else if (code.has_value() && *code != 200 && status != QRVRequestCompletionStatus::BadStatus)
        status = QRVRequestCompletionStatus::BadStatus;
}
