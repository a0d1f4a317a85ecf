/*
 * Supplies the fixed texts and single button of the maintenance issue; the getters read no state,
 * so their answers are the same at each call.
 */
#include "services/issues/QRVIssueMaintenanceMode.h"

namespace QRVIssues
{
    MaintenanceMode::MaintenanceMode (QRVProcessorInterface* processorInterface)
        : IssueBase (processorInterface)
    {
    }

    std::vector<IssueBase::ButtonDescription> MaintenanceMode::getButtonDescriptions() const
    {
        // True closes the issue; the button itself sends no request.
        return { { "Dismiss", [] { return true; } } };
    }

    juce::String MaintenanceMode::getMessageToUser() const { return "Maintenance Mode"; }
    juce::String MaintenanceMode::getSubMessageToUser() const { return "We're in maintenance mode, please try again later."; }
    juce::String MaintenanceMode::getPromptToUser() const { return {}; }
}
