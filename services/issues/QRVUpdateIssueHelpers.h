#pragma once

#include "services/issues/QRVIssueBase.h"

#include <memory>

/** What the update offers and notices share: the ignore action, the popup's hide message, the
    offers' icon and whether an offer shows by itself. Button actions run on the message thread. */
namespace QRVUpdateIssueHelpers
{
    /** The offers' small icon: the urgent sign when forced, else the bell. */
    QRVIssues::IssueBase::IconData getOfferIcon (bool forced);

    /** True while the latest known version is newer than the ignored one. */
    bool isOfferUnignored (QRVProcessorInterface* processorInterface);

    /** "Ignore": the latest known version becomes the ignored one and the popup hides. The offer
        stays queued: returns false. */
    bool ignoreOffer (QRVProcessorInterface* processorInterface);

    /** Posts "HIDE_ACTIONABLE_ISSUE_POPUP". */
    void postHidePopup (QRVProcessorInterface* processorInterface);

    /** Queues the issue on the instance's queue, when it has one: `show` asks for the popup,
        `notify` announces the queue's change. */
    void queue (QRVProcessorInterface* processorInterface,
                std::shared_ptr<QRVIssues::IssueBase> issue,
                bool show,
                bool notify);

    /** Whether the offered installer can run on this system. The maker's installers are for
        macOS and Windows; elsewhere an update can only be shown in the file manager, so no update
        offer or notice may hold the editor: the user can always put it aside and keep working. */
    constexpr bool installerRunsHere() noexcept
    {
       #if JUCE_MAC || JUCE_WINDOWS
        return true;
       #else
        return false;
       #endif
    }

    /** "Not Now": the offer leaves the queue for this session (the next check offers it again). */
    QRVIssues::IssueBase::ButtonDescription notNowButton();

    inline const juce::String hidePopupMessage { "HIDE_ACTIONABLE_ISSUE_POPUP" };
}
