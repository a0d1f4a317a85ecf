#pragma once

#include <juce_core/juce_core.h>
#include <optional>

class QRVProcessorInterface;

/** What became of the update checks, kept in the machine-wide settings so that a card can say
    whether the plug-in is known to be up to date: the time of the last check that got a
    well-formed answer ("LAST_UPDATE_CHECK_SUCCESS") and of the last one that did not
    ("LAST_UPDATE_CHECK_FAILURE"), both in milliseconds since 1970.

    Message thread. */
namespace QRVUpdateCheckRecord
{
    inline const juce::Identifier LAST_SUCCESS { "LAST_UPDATE_CHECK_SUCCESS" };
    inline const juce::Identifier LAST_FAILURE { "LAST_UPDATE_CHECK_FAILURE" };

    struct State
    {
        /** The last check that got an answer; absent when none ever did. */
        std::optional<juce::Time> lastSuccess;
        /** The last check that got none; absent when none ever failed. */
        std::optional<juce::Time> lastFailure;

        /** True when no check has been recorded at all. */
        bool neverChecked() const noexcept { return ! lastSuccess.has_value() && ! lastFailure.has_value(); }
        /** True when the most recent recorded check failed. */
        bool lastCheckFailed() const noexcept;
    };

    void recordSuccess (QRVProcessorInterface* processorInterface, juce::Time when = juce::Time::getCurrentTime());
    void recordFailure (QRVProcessorInterface* processorInterface, juce::Time when = juce::Time::getCurrentTime());

    /** The recorded state; an empty state without settings. A stored value that is not a positive
        number counts as absent. */
    State read (QRVProcessorInterface* processorInterface);
}
