/*
 * Supplies the answers an issue gives when its class overrides nothing: no sub-message, a general
 * question, the urgent icon, and skippable, shown with the editor, without a change log.
 */
#include "services/issues/QRVIssueBase.h"

#include "BinaryData.h"

namespace QRVIssues
{
    IssueBase::IssueBase (QRVProcessorInterface* processorInterface)
        : QRVProcessorAccess (processorInterface)
    {
    }

    IssueBase::~IssueBase() = default;

    juce::String IssueBase::getSubMessageToUser() const { return {}; }
    juce::String IssueBase::getPromptToUser() const { return "What would you like to do?"; }

    std::string IssueBase::getUniqueHashableString() const
    {
        // Both getters are virtual, so overriding either text also changes the identity; no
        // separator stands between them: "Connection failed" is followed directly by "Please check
        // your internet connection."
        return (getMessageToUser() + getSubMessageToUser()).toStdString();
    }

    IssueBase::IconData IssueBase::getPanelIconData() const
    {
        return { BinaryData::actionable_issue_panel_urgent_icon_svg, BinaryData::actionable_issue_panel_urgent_icon_svgSize };
    }

    bool IssueBase::isUnskippable() const { return false; }
    bool IssueBase::shouldShowOnEditorConstruction() const { return true; }
    bool IssueBase::hasChangelog() const { return false; }
}
