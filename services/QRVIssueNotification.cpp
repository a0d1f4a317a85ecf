/*
 * Implements the issue that only informs, passing its texts and icon on to IssueBase and offering
 * a single button.
 */
#include "services/QRVIssueNotification.h"

namespace QRVIssues
{
    Notification::Notification (QRVProcessorInterface* processorInterface,
                                juce::String message,
                                juce::String subMessage,
                                juce::String prompt,
                                const char* iconData,
                                int iconDataSize)
        : IssueBase (processorInterface, std::move (message), std::move (subMessage), std::move (prompt), iconData, iconDataSize)
    {
    }

    juce::StringArray Notification::getButtonNames() const
    {
        // Index 0 is the only button, which is why buttonClicked can ignore its argument.
        return { "Dismiss" };
    }

    void Notification::buttonClicked (int) {}
}
