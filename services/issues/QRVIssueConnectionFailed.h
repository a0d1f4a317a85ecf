#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** Raised by the request manager when the backend can no longer be reached; removed again
        when a request is answered. */
    class ConnectionFailed : public IssueBase
    {
    public:
        explicit ConnectionFailed (QRVProcessorInterface* processorInterface);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;
        juce::String getPromptToUser() const override;
    };
}
