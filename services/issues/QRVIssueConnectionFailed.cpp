/*
 * Fills in fixed texts and a single button for the lost-connection issue; as the texts never vary,
 * all instances share one identity string and the queue keeps at most one of them.
 */
#include "services/issues/QRVIssueConnectionFailed.h"

namespace QRVIssues
{
    ConnectionFailed::ConnectionFailed (QRVProcessorInterface* processorInterface)
        : IssueBase (processorInterface)
    {
    }

    std::vector<IssueBase::ButtonDescription> ConnectionFailed::getButtonDescriptions() const
    {
        return { { "Dismiss", [] { return true; } } };
    }

    juce::String ConnectionFailed::getMessageToUser() const { return "Connection failed"; }
    juce::String ConnectionFailed::getSubMessageToUser() const { return "Please check your internet connection."; }
    juce::String ConnectionFailed::getPromptToUser() const { return {}; }
}
