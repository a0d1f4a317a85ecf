/*
 * Builds an information-only issue from texts and an icon handed in by the caller, and gives it a
 * single button whose only effect is to close it.
 */
#include "services/issues/QRVIssueNotification.h"

namespace QRVIssues
{
    Notification::Notification (QRVProcessorInterface* processorInterface,
                                IconData icon,
                                juce::String message,
                                juce::String subMessage,
                                juce::String prompt)
        : IssueBase (processorInterface),
          mIcon (icon),
          mMessage (std::move (message)),
          mSubMessage (std::move (subMessage)),
          mPrompt (std::move (prompt))
    {
    }

    std::vector<IssueBase::ButtonDescription> Notification::getButtonDescriptions() const
    {
        // The action captures nothing, so it does not depend on this object's lifetime.
        return { { "Dismiss", [] { return true; } } };
    }
}
