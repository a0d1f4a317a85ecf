/*
 * Shared steps behind the update issues: choosing the icon, remembering an ignored version, hiding
 * the popup and queueing. Ignoring an offer writes the version that the unignored check later
 * reads, so the two work as a pair. Calls that need the message bus or the issue queue do nothing
 * when the instance lacks it.
 */
#include "services/issues/QRVUpdateIssueHelpers.h"

#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"

#include "BinaryData.h"

namespace QRVUpdateIssueHelpers
{
    QRVIssues::IssueBase::IconData getOfferIcon (bool forced)
    {
        if (forced)
            return { BinaryData::actionable_issue_panel_urgent_icon_small_svg,
                     BinaryData::actionable_issue_panel_urgent_icon_small_svgSize };
        return { BinaryData::actionable_issue_panel_bell_icon_small_svg,
                 BinaryData::actionable_issue_panel_bell_icon_small_svgSize };
    }

    bool isOfferUnignored (QRVProcessorInterface* processorInterface)
    {
        // With 1.2.0 ignored and 1.3.0 known the offer counts as unignored; once ignoreOffer has
        // stored 1.3.0 the two are equal, until a newer version becomes known.
        return QRVVersionHelpers::_newVersionGreater (QRVVersionHelpers::getLastIgnoredVersion (processorInterface),
                                                      QRVVersionHelpers::getLastKnownVersion (processorInterface),
                                                      false);
    }

    bool ignoreOffer (QRVProcessorInterface* processorInterface)
    {
        // Stored before the popup is hidden, so whoever reacts to the message already finds the
        // offer ignored.
        QRVVersionHelpers::setLastIgnoredVersion (processorInterface, QRVVersionHelpers::getLastKnownVersion (processorInterface));
        postHidePopup (processorInterface);
        return false;
    }

    void postHidePopup (QRVProcessorInterface* processorInterface)
    {
        if (processorInterface == nullptr)
            return;

        if (auto* bus = processorInterface->getMessageManagerInterface())
            bus->postMessage (hidePopupMessage);
    }

    void queue (QRVProcessorInterface* processorInterface,
                std::shared_ptr<QRVIssues::IssueBase> issue,
                bool show,
                bool notify)
    {
        if (processorInterface == nullptr)
            return;

        // Without a queue the issue is simply released, and the caller is not told.
        if (auto* issues = processorInterface->getActionableIssueManager())
            issues->addActionableIssue (std::move (issue), show, notify);
    }
}

QRVIssues::IssueBase::ButtonDescription QRVUpdateIssueHelpers::notNowButton()
{
    // Unlike ignoreOffer, this stores no version.
    return { "Not Now", [] { return true; } };
}
