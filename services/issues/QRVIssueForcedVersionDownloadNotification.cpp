/*
 * Tells the user that a forced update is downloading, and removes such notices again when asked.
 * The install offer calls the removal from its constructor, so the notice is gone before that
 * offer can be queued.
 */
#include "services/issues/QRVIssueForcedVersionDownloadNotification.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "services/issues/QRVUpdateIssueHelpers.h"

#include "BinaryData.h"

namespace QRVIssues
{
    ForcedVersionDownloadNotification::ForcedVersionDownloadNotification (QRVProcessorInterface* processorInterface)
        : Notification (processorInterface,
                        { BinaryData::actionable_issue_panel_logo_icon_svg, BinaryData::actionable_issue_panel_logo_icon_svgSize },
                        "Download In Progress",
                        "Please Wait",
                        {})
    {
    }

    std::vector<IssueBase::ButtonDescription> ForcedVersionDownloadNotification::getButtonDescriptions() const
    {
        // An empty list leaves the user nothing to click, so the notice then depends on
        // removeAllFromQueue to go away.
        if (QRVUpdateIssueHelpers::installerRunsHere())
            return {};
        return Notification::getButtonDescriptions();
    }

    void ForcedVersionDownloadNotification::removeAllFromQueue (QRVProcessorInterface* processorInterface)
    {
        // A null locator or a missing manager means there is no queue to clear, so the call does
        // nothing.
        auto* issues = processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
        if (issues == nullptr)
            return;

        // A copy taken under the queue's lock: the message thread may change the queue meanwhile.
        for (const auto& issue : issues->getAllIssues())
            if (dynamic_cast<const ForcedVersionDownloadNotification*> (issue.get()) != nullptr)
                issues->popActionableIssue (issue);
    }
}
