#pragma once

#include "services/issues/QRVIssueBase.h"

namespace QRVIssues
{
    /** Raised by the request manager when the backend answers that it is in maintenance (HTTP
        503); removed again when a request is answered. */
    class MaintenanceMode : public IssueBase
    {
    public:
        explicit MaintenanceMode (QRVProcessorInterface* processorInterface);

        std::vector<ButtonDescription> getButtonDescriptions() const override;
        juce::String getMessageToUser() const override;
        juce::String getSubMessageToUser() const override;
        juce::String getPromptToUser() const override;
    };
}
