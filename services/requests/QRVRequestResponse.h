#pragma once

#include "services/requests/QRVRequestCompletionStatus.h"

#include <juce_core/juce_core.h>
#include <optional>

/** The outcome of one request execution: status, HTTP code (absent when no answer arrived) and the
    answer text of a text request. A plain copyable record. */
struct QRVRequestResponse
{
    /** Makes status and code agree, by the first rule that matches: a Success always carries 200;
        a 200 without Success loses its code; any other code makes the status BadStatus. */
    QRVRequestResponse (QRVRequestCompletionStatus status,
                        std::optional<int> code = std::nullopt,
                        std::optional<juce::String> text = std::nullopt);

    bool hasCode200() const noexcept { return code.has_value() && *code == 200; }

    QRVRequestCompletionStatus status;
    std::optional<int> code;
    std::optional<juce::String> text;
};
